// drop.h -- the drop cycle: one row down, or lock, clear rows, speed up, next piece.
#pragma once

#include <cstdint>

// Moves the piece down one row (returns 0), or locks it, clears its rows, repaints the panel
// and brings the next piece or ends the game (returns 1). Needs playing 1 and both layers.
// Called by the input dispatch for gravity and the Down key, and by hard_drop.
int drop_step();

// Calls drop_step until the piece has locked. Called for the Space key.
void hard_drop();

// The gravity period after one speed-up: times 0.85 in double precision, truncated.
int32_t faster_interval(int32_t interval);

// The level for a number of cleared rows: one more for every ten, as the speed-ups come.
// Changes nothing. Handed to the status panel by drop_step.
int level_for(int cleared);
