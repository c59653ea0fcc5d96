// event_wait.cpp -- the event loop's sleep where SDL gives nothing to watch: SDL_WaitEvent's own.
#include "sys/event_wait.h"

// The web build's SDL_WaitEvent waits on the browser's events itself.
void open_event_wait() {}

void wait_for_event() {}

void wake_event_wait() {}
