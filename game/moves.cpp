// moves.cpp -- shifting and turning the falling piece.
#include "game/moves.h"

#include "game/board.h"
#include "game/pieces.h"
#include "game/state.h"
#include "gfx/layers.h"

// The one shift, dir -1 or +1. The fit test keeps a box inside the right wall; step_col keeps
// a one-column piece from stepping between columns 0 and 9, which the fit test alone allows.
static void shift_piece(int dir) {
  int n = step_col(cur_col, dir);
  if (n < 0 || !piece_fits(cur_kind, cur_rot, n, cur_row)) return;
  cur_col = n;
  redraw_piece();
}

void move_left() { shift_piece(-1); }

void move_right() { shift_piece(+1); }

int room_to_wall(int dir) {
  return dir < 0 ? cur_col : right_wall_col(cur_shape().width) - cur_col;
}

static void turn_to(int slot) {
  int s = resolve_slot(cur_kind, slot);
  if (!piece_fits(cur_kind, s, cur_col, cur_row)) return;
  cur_rot = s;
  redraw_piece();
}

void rotate_cw() { turn_to((cur_rot + 1) % ROTATIONS); }

void rotate_ccw() { turn_to((cur_rot + 3) % ROTATIONS); }
