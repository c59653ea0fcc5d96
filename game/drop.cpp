// drop.cpp -- the drop cycle: one row down, or lock, clear rows, speed up, next piece.
#include "game/drop.h"

#include <cstdlib>

#include "app/timers.h"
#include "game/board.h"
#include "game/pieces.h"
#include "game/state.h"
#include "gfx/layers.h"
#include "gfx/status.h"

int32_t faster_interval(int32_t interval) {
  return static_cast<int32_t>(interval * SPEED_FACTOR);
}

void choose_next_piece(uint32_t n) {
  place_piece(static_cast<int>(n % PIECE_KINDS),
              static_cast<int>((static_cast<uint32_t>(cur_rot) + n) % ROTATIONS));
}

void remove_layer_row(int r) {
  SDL_Surface *layer = make_layer();
  SDL_SetColorKey(layer, SDL_SRCCOLORKEY, 0);
  // The new layer is black wherever the old one is transparent, so the copies need not test
  // the colour key pixel by pixel; the old layer is freed right after.
  SDL_SetColorKey(settled_layer, 0, 0);
  int below = (BOARD_ROWS - r - 1) * CELL_SIZE;
  if (below > 0) {
    blit_src = {0, static_cast<Sint16>((r + 1) * CELL_SIZE), WELL_W, static_cast<Uint16>(below)};
    blit_dst = {0, static_cast<Sint16>((r + 1) * CELL_SIZE), 0, 0};
    SDL_UpperBlit(settled_layer, &blit_src, layer, &blit_dst);
  }
  int above = r * CELL_SIZE;
  if (above > 0) {
    blit_src = {0, 0, WELL_W, static_cast<Uint16>(above)};
    blit_dst = {0, CELL_SIZE, 0, 0};
    SDL_UpperBlit(settled_layer, &blit_src, layer, &blit_dst);
  }
  SDL_FreeSurface(settled_layer);
  settled_layer = layer;
}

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
  const piece_shape &shape = piece_shapes[cur_kind][cur_rot];
  for (int i = 0; i < 4; i++) {
    board_at(cell_col(cur_col, shape.cell_x[i]), cur_row + shape.cell_y[i]) =
        static_cast<uint8_t>(piece_colour[cur_kind]);
  }
  blit_dst.x = static_cast<Sint16>(cur_col * CELL_SIZE);
  blit_dst.y = static_cast<Sint16>(cur_row * CELL_SIZE);
  blit_sprite_wrapped(piece_sprites[cur_kind][cur_rot], settled_layer, &blit_dst);
}

// Removes every row the locked piece completed, top down: a removal moves only the rows
// above it, so the lower rows of the piece are still where they were examined.
static void clear_rows() {
  int last = cur_row + piece_shapes[cur_kind][cur_rot].height;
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
  SDL_RemoveTimer(gravity_timer);
  show_new_piece();  // the piece that did not fit, over the stack
  SDL_FreeSurface(settled_layer);
  SDL_FreeSurface(board_image);
  settled_layer = nullptr;
  board_image = nullptr;
}

void drop_step() {
  if (piece_fits(cur_kind, cur_rot, cur_col, cur_row + 1)) {
    cur_row++;
    redraw_piece();
    return;
  }
  lock_piece();
  clear_rows();
  draw_status();
  SDL_UpperBlit(background, nullptr, board_image, nullptr);
  SDL_UpperBlit(settled_layer, nullptr, board_image, nullptr);

  choose_next_piece(static_cast<uint32_t>(rand()));
  if (piece_fits(cur_kind, cur_rot, cur_col, 0)) {
    show_new_piece();
  } else {
    end_game();
  }
}

void hard_drop() {
  do {
    drop_step();
  } while (cur_row != 0);
}
