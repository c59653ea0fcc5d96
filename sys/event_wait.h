// event_wait.h -- the event loop's sleep: on what can bring the next event, never on a clock.
//
// SDL 1.2's own SDL_WaitEvent looks at its queue every 10 ms. Here the loop sleeps on the
// display's connection and on a wake-up that the timer functions give, so that a key or a tick
// is answered the moment it comes and nothing runs while nothing happens. SDL_WaitEvent stays
// the call that takes each event out of the queue; after wait_for_event it returns at once.
#pragma once

// Finds what the wait can sleep on: the X connection of the window (SDL's x11 driver, classic
// or sdl12-compat), the thread's message queue on Windows, nothing but the timers' wake-up
// under the dummy driver, which has no events of its own. With any other driver the wait does
// nothing and SDL_WaitEvent waits as it always has. Also makes SDL's SIGINT and SIGTERM
// handlers, which queue SDL_QUIT, give the wake-up. Needs the video mode set. Called by
// start_up, before any timer is started.
void open_event_wait();

// Returns once SDL's queue holds an event (or SDL's queue cannot be read): pumps SDL's events
// and, while none is queued, sleeps until the display or a timer has something. No timeout.
// Called by run_event_loop before each SDL_WaitEvent, on the main thread.
void wait_for_event();

// Ends a sleep in wait_for_event, or the next one if none is under way: one write, safe on any
// thread and in a signal handler. Called by gravity_tick and repeat_tick after their push.
void wake_event_wait();
