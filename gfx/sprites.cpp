// sprites.cpp -- cuts the piece sprites out of the tile strip.
#include "gfx/sprites.h"

#include <cstdio>

#include "game/pieces.h"
#include "game/state.h"
#include "gfx/png_file.h"
#include "sys/fail.h"

void build_piece_sprites() {
  static char tiles[32];
  snprintf(tiles, sizeof tiles, "%d tiles", MAX_TILES);
  block_tiles = load_png_or_fail(
      "blocks.png", {uint64_t{MAX_TILES} * CELL_SIZE * CELL_SIZE, "a tile strip may have", tiles});
  blit_src.y = 0;
  blit_src.w = CELL_SIZE;
  blit_src.h = CELL_SIZE;
  for (int kind = 0; kind < PIECE_KINDS; kind++) {
    blit_src.x = static_cast<Sint16>(cell_px(piece_colour[kind] - 1));
    for (int slot = 0; slot < ROTATIONS; slot++) {
      const piece_shape &shape = piece_shapes[kind][slot];
      if (shape.width == 0) {
        piece_sprites[kind][slot] = piece_sprites[kind][shape.height];
        continue;
      }
      SDL_ClearError();
      SDL_Surface *sprite = SDL_CreateRGBSurface(SDL_SWSURFACE, cell_px(shape.width),
                                                 cell_px(shape.height), LAYER_BPP, 0, 0, 0, 0);
      // Every later drawing blits these without a test: a missing sprite cannot start.
      if (sprite == nullptr) {
        fail(stderr, "Could not create the piece sprites: %s\n", SDL_GetError());
      }
      piece_sprites[kind][slot] = sprite;
      SDL_SetColorKey(sprite, SDL_SRCCOLORKEY, 0);
      for (int i = 0; i < 4; i++) {
        blit_dst.x = static_cast<Sint16>(cell_px(shape.cell_x[i]));
        blit_dst.y = static_cast<Sint16>(cell_px(shape.cell_y[i]));
        SDL_UpperBlit(block_tiles, &blit_src, sprite, &blit_dst);
      }
    }
  }
}
