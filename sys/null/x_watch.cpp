// x_watch.cpp -- no X display to watch: on this platform SDL's own events tell of a window
// that goes away.
#include "sys/x_watch.h"

void watch_x_connection() {}

void watch_x_display() {}

void note_window_event(const SDL_Event *) {}
