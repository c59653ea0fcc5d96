// layers.cpp -- the seam rule, the whole and partial repaints of the falling piece, and the
// game layers behind them.
#include "gfx/layers.h"

#include <cstdio>

#include "game/board.h"
#include "game/pieces.h"
#include "game/state.h"
#include "gfx/png_file.h"
#include "sys/fail.h"

// The window around the piece: its box of at most 4 x 4 cells and one cell on every side.
constexpr int WINDOW_CELLS = 6;
// A box whose next column is the last one or beyond: the image one column further right may
// cross the seam, so the window is the whole width.
constexpr int LAST_COL = BOARD_COLS - 1;

// The screen position of a well pixel.
static SDL_Rect on_screen(int well_x, int well_y) {
  SDL_Rect at;
  at.x = static_cast<Sint16>(well_x + board_origin.x);
  at.y = static_cast<Sint16>(well_y + board_origin.y);
  at.w = 0;
  at.h = 0;
  return at;
}

static SDL_Surface *cur_sprite() { return piece_sprites[cur_kind][cur_rot]; }

void blit_sprite_wrapped(SDL_Surface *sprite, SDL_Surface *target, SDL_Rect *dest) {
  SDL_UpperBlit(sprite, nullptr, target, dest);
  // The target is exactly as wide as the well, so SDL's cut at its right edge is the seam.
  if (dest->w < sprite->w) {
    blit_src.x = dest->w;
    blit_src.y = 0;
    blit_src.w = sprite->w - dest->w;
    blit_src.h = sprite->h;
    dest->x = 0;
    SDL_UpperBlit(sprite, &blit_src, target, dest);
  }
}

// Remembers whether the image just drawn crosses the seam, for the next erase.
static void note_seam() { image_on_seam = cur_col > right_wall_col(cur_shape().width); }

void show_new_piece() {
  SDL_UpperBlit(board_image, nullptr, screen, &board_origin);
  blit_dst = on_screen(cell_px(cur_col), cell_px(cur_row));
  blit_sprite_wrapped(cur_sprite(), screen, &blit_dst);
  note_seam();
  SDL_UpdateRect(screen, 0, 0, 0, 0);
}

void show_first_piece() {
  // board_image is the plain background on black here, cut to the well: the wipe clears the
  // previous game's last picture also where back.png is see-through or smaller than the well,
  // and leaves the strip below alone.
  SDL_UpperBlit(board_image, nullptr, screen, nullptr);
  // A new piece covers at most columns 3 to 6, so it is never cut at the seam.
  blit_dst = on_screen(cell_px(cur_col), cell_px(cur_row));
  SDL_UpperBlit(cur_sprite(), nullptr, screen, &blit_dst);
  image_on_seam = 0;
  SDL_UpdateRect(screen, 0, 0, 0, 0);
}

SDL_Rect erase_window() {
  int w = cur_shape().width;
  int x, width, y, height;
  // The whole width whenever the new or the previous image may show at the left edge: a box
  // reaching column 9, a step across the seam to column 0, or a turn out of a straddling shape.
  if (cur_col + w >= LAST_COL || cur_col == 0 || image_on_seam) {
    x = 0;
    width = WELL_W;
  } else {
    x = cell_px(cur_col - 1);
    width = cur_col + WINDOW_CELLS <= BOARD_COLS ? cell_px(WINDOW_CELLS)
                                                 : cell_px(BOARD_COLS + 1 - cur_col);
  }
  y = cur_row != 0 ? cell_px(cur_row - 1) : 0;
  height = cur_row + WINDOW_CELLS <= BOARD_ROWS ? cell_px(WINDOW_CELLS)
                                                : cell_px(BOARD_ROWS + 1 - cur_row);
  SDL_Rect window;
  window.x = static_cast<Sint16>(x);
  window.y = static_cast<Sint16>(y);
  window.w = static_cast<Uint16>(width);
  window.h = static_cast<Uint16>(height);
  return window;
}

void redraw_piece() {
  blit_src = erase_window();
  blit_dst = on_screen(blit_src.x, blit_src.y);
  SDL_UpperBlit(board_image, &blit_src, screen, &blit_dst);
  // blit_dst now holds the window in screen pixels until the update; the piece needs its own.
  SDL_Rect piece_at = on_screen(cell_px(cur_col), cell_px(cur_row));
  blit_sprite_wrapped(cur_sprite(), screen, &piece_at);
  note_seam();
  SDL_UpdateRects(screen, 1, &blit_dst);
}

/* ---- The game layers. */

void convert_background() {
  // A colour key or an alpha channel says which pixels let the layer below show; converted,
  // a key would also hide every opaque colour that lands on the key's 16-bit value.
  if ((background->flags & SDL_SRCCOLORKEY) || background->format->Amask != 0) return;
  if (SDL_Surface *converted = SDL_DisplayFormat(background)) {
    SDL_FreeSurface(background);
    background = converted;
  }
}

void load_background() {
  static char wells[48];
  snprintf(wells, sizeof wells, "%d times the well's", MAX_BACKGROUND_WELLS);
  background = load_png_or_fail(
      "back.png", {uint64_t{MAX_BACKGROUND_WELLS} * WELL_W * WELL_H, "a background may have", wells});
  convert_background();
}

SDL_Surface *make_layer() {
  SDL_ClearError();
  SDL_Surface *layer = SDL_CreateRGBSurface(SDL_SWSURFACE, WELL_W, WELL_H, LAYER_BPP, 0, 0, 0, 0);
  if (layer == nullptr) fail(stderr, "Could not create a layer of the well: %s\n", SDL_GetError());
  return layer;
}

void make_game_layers() {
  board_image = make_layer();
  SDL_UpperBlit(background, nullptr, board_image, nullptr);
  settled_layer = make_layer();  // all 0: empty and wholly transparent
  SDL_SetColorKey(settled_layer, SDL_SRCCOLORKEY, 0);
}

void stamp_piece() {
  // Well coordinates: the layer has no screen offset.
  blit_dst.x = static_cast<Sint16>(cell_px(cur_col));
  blit_dst.y = static_cast<Sint16>(cell_px(cur_row));
  blit_sprite_wrapped(cur_sprite(), settled_layer, &blit_dst);
}

void remove_layer_row(int r) {
  SDL_Surface *layer = make_layer();
  SDL_SetColorKey(layer, SDL_SRCCOLORKEY, 0);
  // The new layer is black wherever the old one is transparent, so the copies need not test
  // the colour key pixel by pixel; the old layer is freed right after.
  SDL_SetColorKey(settled_layer, 0, 0);
  int below = cell_px(BOARD_ROWS - r - 1);
  if (below > 0) {
    blit_src = {0, static_cast<Sint16>(cell_px(r + 1)), WELL_W, static_cast<Uint16>(below)};
    blit_dst = {0, static_cast<Sint16>(cell_px(r + 1)), 0, 0};
    SDL_UpperBlit(settled_layer, &blit_src, layer, &blit_dst);
  }
  int above = cell_px(r);
  if (above > 0) {
    blit_src = {0, 0, WELL_W, static_cast<Uint16>(above)};
    blit_dst = {0, static_cast<Sint16>(cell_px(1)), 0, 0};
    SDL_UpperBlit(settled_layer, &blit_src, layer, &blit_dst);
  }
  SDL_FreeSurface(settled_layer);
  settled_layer = layer;
}

void recompose_board_image() {
  SDL_UpperBlit(background, nullptr, board_image, nullptr);
  SDL_UpperBlit(settled_layer, nullptr, board_image, nullptr);
}

void free_game_layers() {
  SDL_FreeSurface(settled_layer);
  SDL_FreeSurface(board_image);
  settled_layer = nullptr;
  board_image = nullptr;
}
