// shell.h -- start-up, the event loop and the way out.
#pragma once

// Brings up SDL and SDL_ttf, opens the window, draws the start screen, loads the data files
// and fills in the event records. A failure prints its line and ends the process with status 1.
void start_up();

// Waits for events and hands them to the input dispatch until the window is closed, q is
// pressed or waiting fails. Sleeps in wait_for_event until an event is queued, which
// SDL_WaitEvent then takes: nothing runs between events.
void run_event_loop();

// Releases background and ends the process with status 0; TTF_Quit, then SDL_Quit run at exit.
[[noreturn]] void shut_down();
