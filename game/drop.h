// drop.h -- the drop cycle: one row down, or lock, clear rows, speed up, next piece.
#pragma once

#include <cstdint>

// Moves the piece down one row, or locks it: writes it into board and settled_layer, removes
// the rows it completed, repaints the panel, recomposes board_image and brings the next piece,
// or ends the game when that piece has no room. Needs playing 1 and both layers.
// Called by the input dispatch for gravity events and the Down key.
void drop_step();

// Calls drop_step until the piece has locked (cur_row back at 0). Called for the Space key.
void hard_drop();

// The gravity period after one speed-up: times 0.85 in double precision, truncated.
int32_t faster_interval(int32_t interval);

// Places the piece that follows the one just locked (still in cur_rot), from one value of
// rand(): kind n mod 7, slot (cur_rot + n) mod 4 after the alias rule. Draws and tests nothing.
void choose_next_piece(uint32_t n);

// Removes cell row r from settled_layer, moving the rows above it down one cell, by replacing
// the layer with a new surface.
void remove_layer_row(int r);
