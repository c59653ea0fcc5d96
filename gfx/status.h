// status.h -- the status panel below the well: rows cleared and level.
#pragma once

// Paints "Lines:", the count, "Level:" and the level onto rows 428 to 449 of screen, without
// updating the display (the next show_new_piece does). Needs font and screen. Called by
// drop_step at every lock.
void draw_status();

// The level shown for a number of cleared rows: one more for every ten.
int level_for(int cleared);
