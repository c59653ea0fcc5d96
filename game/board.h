// board.h -- the board of settled cells and the fit test.
#pragma once

#include <cstdint>

#include "game/state.h"

// The well column of a piece cell: the columns form a ring, so a box reaching past column 9
// continues at column 0. The one place the ring is computed for a cell; the fit test and the
// lock use it. The drawing needs no column: SDL's clipping at the right edge gives the seam
// (blit_sprite_wrapped).
inline int cell_col(int col, int cell_x) { return (col + cell_x) % BOARD_COLS; }

// The column one step left (dir -1) or right (dir +1) of col. The step from column 0 to 9 or
// from 9 to 0 crosses the seam, which only wrap mode allows: without it that step gives -1,
// no column. The one place a step round the ring is computed.
inline int step_col(int col, int dir) {
  int n = col + dir;
  if (n >= 0 && n < BOARD_COLS) return n;
  return wrap_mode ? (n + BOARD_COLS) % BOARD_COLS : -1;
}

// The right-wall column: the last column at which a box this many cells wide lies wholly
// inside the well. Past it a box needs wrap mode.
inline int right_wall_col(int width) { return BOARD_COLS - width; }

// The board cell at (col, row); the board is stored column by column.
uint8_t &board_at(int col, int row);

// 1 when a piece of this kind and shape slot can stand with its box at (col, row): inside
// the floor, inside the right wall unless wrap mode is on, and on empty cells. Changes nothing.
int piece_fits(int kind, int rot, int col, int row);

// 1 when none of row's ten cells is empty. Changes nothing.
int row_full(int row);
