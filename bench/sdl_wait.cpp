// sdl_wait.cpp -- the game as it waited before: linked in front of norvu_core, these three
// stand in for the platform's sys/*/event_wait.cpp, so the loop waits in SDL_WaitEvent alone (SDL 1.2 looks at
// its queue every 10 ms there) and the timers wake nothing. The bench's baseline of the wait.
#include "sys/event_wait.h"

void open_event_wait() {}

void wait_for_event() {}

void wake_event_wait() {}
