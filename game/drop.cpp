// drop.cpp -- the drop cycle: one row down, or lock, clear rows, speed up, next piece.
#include "game/drop.h"

#include <cstdlib>

#include "game/board.h"
#include "game/pieces.h"
#include "game/state.h"
#include "gfx/layers.h"
#include "gfx/status.h"
#include "sys/timers.h"

int32_t faster_interval(int32_t interval) {
  return static_cast<int32_t>(interval * SPEED_FACTOR);
}

int level_for(int cleared) { return cleared / LINES_PER_LEVEL + 1; }

// Removes row r from the board: every row above it moves down one, row 0 becomes empty.
static void remove_board_row(int r) {
  for (int col = 0; col < BOARD_COLS; col++) {
    for (int k = r; k > 0; k--) board_at(col, k) = board_at(col, k - 1);
    board_at(col, 0) = 0;
  }
}

// Writes the falling piece into the board and stamps its picture into settled_layer.
static void lock_piece() {
  stop_repeat();
  const piece_shape &shape = cur_shape();
  for (int i = 0; i < 4; i++) {
    board_at(cell_col(cur_col, shape.cell_x[i]), cur_row + shape.cell_y[i]) =
        static_cast<uint8_t>(piece_colour[cur_kind]);
  }
  stamp_piece();
}

// Removes every row the locked piece completed, top down: a removal moves only the rows
// above it, so the lower rows of the piece are still where they were examined.
static void clear_rows() {
  int last = cur_row + cur_shape().height;
  for (int r = cur_row; r < last; r++) {
    if (!row_full(r)) continue;
    lines++;
    if (lines % LINES_PER_LEVEL == 0) {
      drop_interval.store(faster_interval(drop_interval.load(std::memory_order_relaxed)),
                          std::memory_order_relaxed);
    }
    remove_board_row(r);
    remove_layer_row(r);
  }
}

static void end_game() {
  playing = 0;
  stop_gravity();
  show_new_piece();  // the piece that did not fit, over the stack
  free_game_layers();
}

int drop_step() {
  if (piece_fits(cur_kind, cur_rot, cur_col, cur_row + 1)) {
    cur_row++;
    redraw_piece();
    return 0;
  }
  lock_piece();
  clear_rows();
  draw_status(lines, level_for(lines));
  recompose_board_image();

  choose_next_piece(static_cast<uint32_t>(rand()));
  if (piece_fits(cur_kind, cur_rot, cur_col, 0)) {
    show_new_piece();
  } else {
    end_game();
  }
  return 1;
}

void hard_drop() {
  while (!drop_step()) {
  }
}
