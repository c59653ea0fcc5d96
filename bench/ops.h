// ops.h -- the measured operations, each on a prepared board, and the naive whole-window
// repaint they are compared with. Shared by the timing run and the instruction count.
#pragma once

#include <array>

enum bench_op {
  OP_SHIFT,          // move_right / move_left by turns: redraw_piece after a shift
  OP_TURN,           // rotate_cw: redraw_piece after a turn
  OP_DROP_ROW,       // drop_step that moves the piece down one row
  OP_NEW_PIECE,      // show_new_piece
  OP_LOCK_NO_CLEAR,  // drop_step that locks a piece and clears no row
  OP_LOCK_FOUR,      // drop_step that locks the standing bar and clears four rows
  OP_STATUS,         // draw_status
  OP_COUNT
};

struct bench_op_info {
  const char *name;  // short name used in the results
  bool one_shot;     // the operation changes the game, so the board is prepared again each time
};
extern const std::array<bench_op_info, OP_COUNT> bench_ops;

// Brings up SDL (dummy driver unless SDL_VIDEODRIVER says otherwise) with the real data
// files, and makes the tiles the naive repaint uses. Call once.
void bench_start();

// Sets up the game for op: board, falling piece and layers, everything drawn once.
void bench_prepare(bench_op op);

// Runs op once on the prepared game. Repeatable operations leave the game as they found it
// (a shift is undone by the next call, a drop goes back up a row without drawing).
void bench_run(bench_op op);

// What a program without layers would do for any change: background, each settled cell as its
// own tile blit, the falling piece, and an update of the whole window.
void naive_repaint();

// Frees the game of the last bench_prepare.
void bench_finish();
