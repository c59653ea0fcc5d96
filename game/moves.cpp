// moves.cpp -- shifting and turning the falling piece.
#include "game/moves.h"

#include "game/board.h"
#include "game/pieces.h"
#include "game/state.h"
#include "gfx/layers.h"

void move_left() {
  int n = (cur_col + BOARD_COLS - 1) % BOARD_COLS;
  if (!piece_fits(cur_kind, cur_rot, n, cur_row)) return;
  // The fit test alone would let a one-column piece step from column 0 to column 9.
  if (wrap_mode == 0 && cur_col == 0) return;
  cur_col = n;
  redraw_piece();
}

void move_right() {
  int n = (cur_col + 1) % BOARD_COLS;
  if (!piece_fits(cur_kind, cur_rot, n, cur_row)) return;
  // ... and from column 9 to column 0.
  if (wrap_mode == 0 && cur_col >= right_wall_col(cur_shape().width)) return;
  cur_col = n;
  redraw_piece();
}

static void turn_to(int slot) {
  int s = resolve_slot(cur_kind, slot);
  if (!piece_fits(cur_kind, s, cur_col, cur_row)) return;
  cur_rot = s;
  redraw_piece();
}

void rotate_cw() { turn_to((cur_rot + 1) % ROTATIONS); }

void rotate_ccw() { turn_to((cur_rot + 3) % ROTATIONS); }
