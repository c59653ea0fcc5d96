// ops.cpp -- the measured operations on fixed boards, and the naive repaint baseline.
#include "ops.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/drop.h"
#include "game/moves.h"
#include "game/state.h"
#include "gfx/layers.h"
#include "gfx/status.h"
#include "support/fixture.h"

const std::array<bench_op_info, OP_COUNT> bench_ops = {{
    {"shift", false},
    {"turn", false},
    {"drop_row", false},
    {"show_new_piece", false},
    {"lock_no_clear", true},
    {"lock_four_rows", true},
    {"draw_status", false},
}};

// A game half way up: 57 settled cells in the bottom eight rows, no row full.
static const std::vector<std::string> midgame = {
    "#...##...#",
    "##.####..#",
    "###.####.#",
    "#.#######.",
    "####.#####",
    "##.#######",
    "#########.",
    ".#########",
};

// The same stack over four rows that the standing bar in column 9 completes.
static const std::vector<std::string> four_rows = {
    "#...##...#",
    "##.####..#",
    "###.####.#",
    "#.#######.",
    "#########.",
    "#########.",
    "#########.",
    "#########.",
};

// The tiles and the background in the screen's 16-bit format, as a careful naive program would
// keep them: converting them at every blit would make the baseline slower than it needs to be.
static SDL_Surface *tiles16 = nullptr;
static SDL_Surface *background16 = nullptr;
static int shift_right = 1;

void bench_start() {
  ensure_sdl();
  tiles16 = SDL_CreateRGBSurface(SDL_SWSURFACE, block_tiles->w, block_tiles->h, 16, 0, 0, 0, 0);
  SDL_UpperBlit(block_tiles, nullptr, tiles16, nullptr);
  background16 = SDL_CreateRGBSurface(SDL_SWSURFACE, background->w, background->h, 16, 0, 0, 0, 0);
  SDL_UpperBlit(background, nullptr, background16, nullptr);
  srand(1);  // the lock's next piece comes from rand(): the same pieces in every run
}

void bench_prepare(bench_op op) {
  switch (op) {
    case OP_SHIFT:
    case OP_TURN:
    case OP_NEW_PIECE:
      start_fixture_game(midgame, 3, 0, 4, 6, 1);  // the T, clear of the stack
      shift_right = 1;
      break;
    case OP_DROP_ROW:
      start_fixture_game(midgame, 3, 0, 4, 2, 1);
      break;
    case OP_LOCK_NO_CLEAR:
      start_fixture_game(midgame, 3, 0, 3, 10, 1);  // resting on the stack's top row
      break;
    case OP_LOCK_FOUR:
      start_fixture_game(four_rows, 0, 0, 9, 16, 1);  // the standing bar in the gap
      break;
    case OP_STATUS:
      start_fixture_game(midgame, 3, 0, 4, 6, 1);
      lines = 37;
      break;
    case OP_COUNT:
      break;
  }
}

void bench_run(bench_op op) {
  switch (op) {
    case OP_SHIFT:
      if (shift_right) move_right();
      else move_left();
      shift_right = !shift_right;
      break;
    case OP_TURN:
      rotate_cw();
      break;
    case OP_DROP_ROW:
      drop_step();
      cur_row--;  // back up without drawing, so every call draws the same window
      break;
    case OP_NEW_PIECE:
      show_new_piece();
      break;
    case OP_LOCK_NO_CLEAR:
    case OP_LOCK_FOUR:
      drop_step();
      break;
    case OP_STATUS:
      draw_status(lines, level_for(lines));
      break;
    case OP_COUNT:
      break;
  }
}

void naive_repaint() {
  SDL_Rect at = {0, 0, 0, 0};
  SDL_UpperBlit(background16, nullptr, screen, &at);
  SDL_Rect tile = {0, 0, CELL_SIZE, CELL_SIZE};
  for (int col = 0; col < BOARD_COLS; col++) {
    for (int row = 0; row < BOARD_ROWS; row++) {
      if (board_at(col, row) == 0) continue;
      tile.x = static_cast<Sint16>((board_at(col, row) - 1) * CELL_SIZE);
      at.x = static_cast<Sint16>(col * CELL_SIZE);
      at.y = static_cast<Sint16>(row * CELL_SIZE);
      SDL_UpperBlit(tiles16, &tile, screen, &at);
    }
  }
  at.x = static_cast<Sint16>(cur_col * CELL_SIZE);
  at.y = static_cast<Sint16>(cur_row * CELL_SIZE);
  blit_sprite_wrapped(piece_sprites[cur_kind][cur_rot], screen, &at);
  SDL_UpdateRect(screen, 0, 0, 0, 0);
}

void bench_finish() { end_fixture_game(); }
