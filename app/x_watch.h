// x_watch.h -- ends the game at once when its X display or its window goes away.
#pragma once

#include <SDL.h>

// Makes a lost X connection and an X error end the process at once, with one line on standard
// error and status 1, without the exit handlers, which would talk to the dead display (SDL 2
// under sdl12-compat spins on it for ever). Called by start_up before SDL_Init, so that it
// holds from the first request on and the handlers SDL sets over it hand on to it.
void watch_x_connection();

// When the window is on an X display: makes the window's destruction by another client end
// the process within the next event, as above. Does nothing elsewhere. Needs the video mode
// set. Called by start_up.
void watch_x_display();

// Ends the process as above when event (an SDL_SYSWMEVENT) says the window was destroyed;
// otherwise changes nothing. Called by run_event_loop.
void note_window_event(const SDL_Event *event);
