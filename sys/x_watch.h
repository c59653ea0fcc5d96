// x_watch.h -- ends the game at once when its X display or its window goes away.
#pragma once

#include <SDL.h>

// On an X display, a lost connection or an X error ends the process: one line on standard
// error, status 1, no exit handlers (they would talk to the dead display). Does nothing
// elsewhere. Called by start_up before SDL_Init, so that SDL's handlers hand on to it.
void watch_x_connection();

// The same end when another client destroys the window. Needs the video mode set. Called by
// start_up.
void watch_x_display();

// Ends the process as above when event (an SDL_SYSWMEVENT) says the window was destroyed;
// otherwise changes nothing. Called by run_event_loop.
void note_window_event(const SDL_Event *event);
