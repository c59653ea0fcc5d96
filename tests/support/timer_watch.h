// timer_watch.h -- keeps count of the SDL timers the game has started and not yet removed,
// and of the period and function each was started with.
//
// An executable linking norvu_timer_watch has its own SDL_AddTimer and SDL_RemoveTimer in front
// of SDL's: each passes the call on to the real one and notes the id, so "no timer runs between
// games" and "the first gravity step comes 500 ms after the start" can be checked after every
// event without waiting on the clock.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <vector>

// One SDL_AddTimer call as the game made it.
struct timer_start {
  Uint32 interval;                // the first period, ms
  SDL_NewTimerCallback callback;  // the timer function SDL runs on its thread
  void *param;                    // the user pointer handed back to it
  SDL_TimerID id;                 // what SDL returned
};

// Every SDL_AddTimer call so far, oldest first.
const std::vector<timer_start> &timer_start_log();

// SDL_AddTimer calls so far. SDL may hand a timer started right after another was removed the
// same id, so counting the starts is what tells a timer left running from one stopped and
// started again.
size_t timer_starts();

// 1 while id was returned by SDL_AddTimer and has not been passed to SDL_RemoveTimer since.
int timer_live(SDL_TimerID id);

// How many timers are live in that sense. A gravity timer that ended itself by returning 0
// stays counted until the game removes it, as the game itself believes.
size_t live_timer_count();

// SDL_RemoveTimer calls that named a live timer but were refused by SDL, and calls that named
// an id never started or already removed. Neither should happen in the game.
size_t refused_removals();
size_t stray_removals();
