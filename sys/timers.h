// timers.h -- the gravity and auto-repeat timers: time enters the game only as user events.
// Both are started and stopped here, and nowhere else.
//
// The two tick functions run on SDL's timer thread. They touch no game state and draw nothing:
// each pushes one fixed event, wakes the event loop's wait and returns the next period (0 ends
// the timer).
#pragma once

#include <SDL.h>

// Pushes a copy of drop_event and wakes the wait; returns drop_interval as the next period.
Uint32 gravity_tick(Uint32 interval, void *param);

// Pushes a copy of repeat_event with its code read once and wakes the wait; returns REPEAT_PERIOD.
Uint32 repeat_tick(Uint32 interval, void *param);

// Starts the gravity timer of a new game at the current drop_interval; gravity_timer names it.
// Called by new_game once the interval is set.
void start_gravity();

// Stops the gravity timer. gravity_timer keeps the old id, naming no timer, until the next
// start. Called at game over.
void stop_gravity();

// Starts the auto-repeat timer unless one runs already (a running repeat keeps its schedule).
void start_repeat();

// Stops the auto-repeat timer if one runs; repeat_timer becomes none. The code stays.
void stop_repeat();
