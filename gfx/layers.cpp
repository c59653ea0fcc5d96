// layers.cpp -- the seam rule, and the whole and partial repaints of the falling piece.
#include "gfx/layers.h"

#include <cstdio>
#include <cstdlib>

#include "game/pieces.h"
#include "game/state.h"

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
static void note_seam() {
  image_on_seam = cur_col + piece_shapes[cur_kind][cur_rot].width > BOARD_COLS;
}

void show_new_piece() {
  SDL_UpperBlit(board_image, nullptr, screen, &board_origin);
  blit_dst.x = cur_col * CELL_SIZE + board_origin.x;
  blit_dst.y = cur_row * CELL_SIZE + board_origin.y;
  blit_sprite_wrapped(piece_sprites[cur_kind][cur_rot], screen, &blit_dst);
  note_seam();
  SDL_UpdateRect(screen, 0, 0, 0, 0);
}

SDL_Rect erase_window() {
  int w = piece_shapes[cur_kind][cur_rot].width;
  int x, width, y, height;
  // The whole width whenever the new or the previous image may show at the left edge: a box
  // reaching column 9, a step across the seam to column 0, or a turn out of a straddling shape.
  if (cur_col + w >= 9 || cur_col == 0 || image_on_seam) {
    x = 0;
    width = WELL_W;
  } else {
    x = (cur_col - 1) * CELL_SIZE;
    width = cur_col + 6 <= BOARD_COLS ? 6 * CELL_SIZE : (BOARD_COLS + 1 - cur_col) * CELL_SIZE;
  }
  y = cur_row != 0 ? (cur_row - 1) * CELL_SIZE : 0;
  height = cur_row + 6 <= BOARD_ROWS ? 6 * CELL_SIZE : (BOARD_ROWS + 1 - cur_row) * CELL_SIZE;
  SDL_Rect window;
  window.x = static_cast<Sint16>(x);
  window.y = static_cast<Sint16>(y);
  window.w = static_cast<Uint16>(width);
  window.h = static_cast<Uint16>(height);
  return window;
}

void redraw_piece() {
  blit_src = erase_window();
  blit_dst.x = static_cast<Sint16>(blit_src.x + board_origin.x);
  blit_dst.y = static_cast<Sint16>(blit_src.y + board_origin.y);
  SDL_UpperBlit(board_image, &blit_src, screen, &blit_dst);
  // blit_dst now holds the window in screen pixels until the update; the piece needs its own.
  SDL_Rect piece_at;
  piece_at.x = static_cast<Sint16>(cur_col * CELL_SIZE + board_origin.x);
  piece_at.y = static_cast<Sint16>(cur_row * CELL_SIZE + board_origin.y);
  piece_at.w = 0;
  piece_at.h = 0;
  blit_sprite_wrapped(piece_sprites[cur_kind][cur_rot], screen, &piece_at);
  note_seam();
  SDL_UpdateRects(screen, 1, &blit_dst);
}

SDL_Surface *make_layer() {
  SDL_Surface *layer = SDL_CreateRGBSurface(SDL_SWSURFACE, WELL_W, WELL_H, 16, 0, 0, 0, 0);
  if (layer == nullptr) {
    fprintf(stderr, "Could not create a layer of the well: %s\n", SDL_GetError());
    exit(1);
  }
  return layer;
}
