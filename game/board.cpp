// board.cpp -- the board of settled cells and the fit test.
#include "game/board.h"

#include "game/pieces.h"
#include "game/state.h"

uint8_t &board_at(int col, int row) { return board[col * BOARD_ROWS + row]; }

int piece_fits(int kind, int rot, int col, int row) {
  const piece_shape &shape = piece_shapes[kind][rot];
  // The floor comes first, so the cell test below never reads past row 19.
  if (row + shape.height > BOARD_ROWS) return 0;
  if (wrap_mode == 0 && col > right_wall_col(shape.width)) return 0;
  for (int i = 0; i < 4; i++) {
    if (board_at(cell_col(col, shape.cell_x[i]), row + shape.cell_y[i]) != 0) return 0;
  }
  return 1;
}

int row_full(int row) {
  for (int col = 0; col < BOARD_COLS; col++) {
    if (board_at(col, row) == 0) return 0;
  }
  return 1;
}
