// sprites_test.cpp -- the piece sprites cut from the tile strip, read back from real surfaces.
#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/pieces.h"
#include "game/state.h"
#include "gfx/sprites.h"
#include "support/fixture.h"
#include "png_encode.h"
#include "scratch.h"

namespace {

// The slot whose surface each slot shows: itself for a shape, the named slot for an alias.
constexpr int shown_slot[7][4] = {
    {0, 1, 0, 1}, {0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3},
    {0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 0, 1},
};

// Sprite size in pixels per kind and slot (aliases show their named slot's size).
struct size {
  int w, h;
};
constexpr size sprite_size[7][4] = {
    {{20, 80}, {80, 20}, {20, 80}, {80, 20}},  // the bar
    {{40, 60}, {60, 40}, {40, 60}, {60, 40}},
    {{40, 60}, {60, 40}, {40, 60}, {60, 40}},
    {{60, 40}, {40, 60}, {60, 40}, {40, 60}},
    {{40, 40}, {40, 40}, {40, 40}, {40, 40}},  // the square
    {{60, 40}, {40, 60}, {60, 40}, {40, 60}},
    {{60, 40}, {40, 60}, {60, 40}, {40, 60}},
};

// 1 when sprite pixel (x, y) lies in one of the shape's four cell squares.
int in_cell(const piece_shape &s, int x, int y) {
  for (int i = 0; i < 4; i++)
    if (x / CELL_SIZE == s.cell_x[i] && y / CELL_SIZE == s.cell_y[i]) return 1;
  return 0;
}

// Where a sprite first differs from its kind's tile in its cells and from 0 outside them, or
// "" when it matches everywhere.
std::string sprite_difference(int kind, int slot, SDL_Surface *tile) {
  SDL_Surface *sprite = piece_sprites[kind][slot];
  const piece_shape &shape = piece_shapes[kind][slot];
  for (int y = 0; y < sprite->h; y++) {
    for (int x = 0; x < sprite->w; x++) {
      Uint32 want = in_cell(shape, x, y) ? raw_pixel(tile, x % CELL_SIZE, y % CELL_SIZE) : 0;
      Uint32 got = raw_pixel(sprite, x, y);
      if (got != want) {
        std::ostringstream out;
        out << "kind " << kind << " slot " << slot << ": pixel (" << x << ", " << y << ") is 0x"
            << std::hex << got << ", want 0x" << want;
        return out.str();
      }
    }
  }
  return "";
}

}  // namespace

TEST(Sprites, AliasSlotsShareTheSurfaceOfTheSlotTheyName) {
  ensure_sdl();
  std::set<SDL_Surface *> distinct;
  for (int k = 0; k < 7; k++) {
    for (int s = 0; s < 4; s++) {
      SDL_Surface *sprite = piece_sprites[k][s];
      ASSERT_NE(sprite, nullptr) << "kind " << k << " slot " << s;
      EXPECT_EQ(sprite, piece_sprites[k][shown_slot[k][s]]) << "kind " << k << " slot " << s;
      for (int other = 0; other < s; other++) {
        if (shown_slot[k][other] == shown_slot[k][s]) continue;
        EXPECT_NE(sprite, piece_sprites[k][other])
            << "kind " << k << " slots " << other << " and " << s << " share a surface";
      }
      EXPECT_EQ(sprite->w, sprite_size[k][s].w) << "kind " << k << " slot " << s;
      EXPECT_EQ(sprite->h, sprite_size[k][s].h) << "kind " << k << " slot " << s;
      distinct.insert(sprite);
    }
  }
  EXPECT_EQ(distinct.size(), 19u);
}

TEST(Sprites, EverySurfaceIsSixteenBitSoftwareKeyedOnZero) {
  ensure_sdl();
  SDL_Surface *plain = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 16, 0, 0, 0, 0);
  for (int k = 0; k < 7; k++) {
    for (int s = 0; s < 4; s++) {
      SDL_Surface *sprite = piece_sprites[k][s];
      ASSERT_NE(sprite, nullptr);
      EXPECT_EQ(sprite->format->BitsPerPixel, 16) << "kind " << k << " slot " << s;
      EXPECT_EQ(sprite->format->Rmask, plain->format->Rmask) << "kind " << k << " slot " << s;
      EXPECT_EQ(sprite->format->Gmask, plain->format->Gmask) << "kind " << k << " slot " << s;
      EXPECT_EQ(sprite->format->Bmask, plain->format->Bmask) << "kind " << k << " slot " << s;
      EXPECT_EQ(sprite->flags & SDL_HWSURFACE, 0u) << "kind " << k << " slot " << s;
      EXPECT_NE(sprite->flags & SDL_SRCCOLORKEY, 0u) << "kind " << k << " slot " << s;
      EXPECT_EQ(sprite->format->colorkey, 0u) << "kind " << k << " slot " << s;
    }
  }
  SDL_FreeSurface(plain);
}

TEST(Sprites, EachCellHoldsTheKindsTileAndTheRestIsTransparent) {
  ensure_sdl();
  for (int k = 0; k < 7; k++) {
    SDL_Surface *tile = tile16(kind_tile[k]);
    for (int s = 0; s < 4; s++) {
      if (shown_slot[k][s] != s) continue;
      EXPECT_EQ(sprite_difference(k, s, tile), "");
    }
    SDL_FreeSurface(tile);
  }
}

TEST(Sprites, KindThreeSlotZeroIsARowOfThreeWithOneBelowTheMiddle) {
  ensure_sdl();
  SDL_Surface *sprite = piece_sprites[3][0];
  ASSERT_EQ(sprite->w, 60);
  ASSERT_EQ(sprite->h, 40);
  SDL_Surface *tile = tile16(2);
  const char *picture[2] = {"###", ".#."};
  for (int cy = 0; cy < 2; cy++) {
    for (int cx = 0; cx < 3; cx++) {
      int mismatches = 0;
      for (int y = 0; y < CELL_SIZE; y++) {
        for (int x = 0; x < CELL_SIZE; x++) {
          Uint32 want = picture[cy][cx] == '#' ? raw_pixel(tile, x, y) : 0;
          if (raw_pixel(sprite, cx * CELL_SIZE + x, cy * CELL_SIZE + y) != want) mismatches++;
        }
      }
      EXPECT_EQ(mismatches, 0) << "square " << cx << ", " << cy << " should be "
                               << (picture[cy][cx] == '#' ? "tile 2" : "transparent");
    }
  }
  SDL_FreeSurface(tile);
}

TEST(Sprites, KindsSharingAColourShowTheSameTile) {
  ensure_sdl();
  // Kinds 0 and 5 use tile 1, kinds 3 and 4 tile 2; both have a cell at the box's corner in
  // slot 0 for 0, 3 and 4, and kind 5's first cell is at (1, 0).
  struct probe {
    int kind, slot, cx, cy;
  };
  struct pair {
    probe a, b;
    bool same;
  } pairs[] = {
      {{0, 0, 0, 0}, {5, 0, 1, 0}, true},
      {{3, 0, 0, 0}, {4, 0, 0, 0}, true},
      {{0, 0, 0, 0}, {3, 0, 0, 0}, false},  // tiles 1 and 2 differ, so the check can fail
  };
  for (const pair &p : pairs) {
    int differing = 0;
    for (int y = 0; y < CELL_SIZE; y++)
      for (int x = 0; x < CELL_SIZE; x++)
        if (raw_pixel(piece_sprites[p.a.kind][p.a.slot], p.a.cx * CELL_SIZE + x,
                      p.a.cy * CELL_SIZE + y) !=
            raw_pixel(piece_sprites[p.b.kind][p.b.slot], p.b.cx * CELL_SIZE + x,
                      p.b.cy * CELL_SIZE + y))
          differing++;
    EXPECT_EQ(differing == 0, p.same) << "kinds " << p.a.kind << " and " << p.b.kind << ": "
                                      << differing << " pixels differ";
  }
}

// Builds the sprites from a strip of 2.5 tiles: tiles 1 and 2 whole, the left half of tile 3,
// nothing of tiles 4 and 5. A black square inside tile 1 stays black, that is transparent.
TEST(Sprites, NarrowStripLeavesTheMissingPartOfATileTransparent) {
  ensure_sdl();
  constexpr int STRIP_W = 50;
  SDL_Surface *strip = SDL_CreateRGBSurface(SDL_SWSURFACE, STRIP_W, CELL_SIZE, 24, 0x0000ff,
                                            0x00ff00, 0xff0000, 0);
  ASSERT_NE(strip, nullptr);
  for (int y = 0; y < CELL_SIZE; y++) {
    for (int x = 0; x < STRIP_W; x++) {
      bool hole = x >= 8 && x < 12 && y >= 8 && y < 12;
      SDL_Rect px = {static_cast<Sint16>(x), static_cast<Sint16>(y), 1, 1};
      SDL_FillRect(strip, &px,
                   hole ? 0
                        : SDL_MapRGB(strip->format, static_cast<Uint8>(60 + x * 3),
                                     static_cast<Uint8>(40 + y * 8), static_cast<Uint8>(220 - x)));
    }
  }
  empty_dir dir;
  std::string file = dir.file("blocks.png");
  std::vector<uint8_t> rows;
  for (int y = 0; y < CELL_SIZE; y++) {
    for (int x = 0; x < STRIP_W; x++) {
      rgb c = pixel_at(strip, x, y);
      rows.insert(rows.end(), {c.r, c.g, c.b});
    }
  }
  ASSERT_TRUE(write_png(file, {.w = STRIP_W, .h = CELL_SIZE}, rows));

  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  // Puts the real sprites back whatever happens below, and frees the ones built here.
  presentation_guard put_back;
  ASSERT_EQ(chdir(dir.path.c_str()), 0);
  build_piece_sprites();
  ASSERT_EQ(chdir(here), 0);

  SDL_Surface *probe = piece_sprites[0][0];  // for the sprites' pixel format
  for (int k = 0; k < 7; k++) {
    int first = (kind_tile[k] - 1) * CELL_SIZE;  // the tile's left edge in the strip
    for (int s = 0; s < 4; s++) {
      if (shown_slot[k][s] != s) continue;
      SDL_Surface *sprite = piece_sprites[k][s];
      const piece_shape &shape = piece_shapes[k][s];
      int wrong = 0, missing_nonzero = 0;
      for (int y = 0; y < sprite->h; y++) {
        for (int x = 0; x < sprite->w; x++) {
          Uint32 got = raw_pixel(sprite, x, y);
          int sx = first + x % CELL_SIZE;
          if (!in_cell(shape, x, y) || sx >= STRIP_W) {
            if (got != 0) missing_nonzero++;
            continue;
          }
          rgb c = pixel_at(strip, sx, y % CELL_SIZE);
          if (got != SDL_MapRGB(probe->format, c.r, c.g, c.b)) wrong++;
        }
      }
      EXPECT_EQ(missing_nonzero, 0) << "kind " << k << " slot " << s << " (tile "
                                    << kind_tile[k] << "): pixels outside the strip not 0";
      EXPECT_EQ(wrong, 0) << "kind " << k << " slot " << s << " (tile " << kind_tile[k]
                          << "): pixels not copied from the strip";
    }
  }

  // Drawn over white, the hole in tile 1 and the missing right half of tile 3 show the white.
  SDL_Surface *white = SDL_CreateRGBSurface(SDL_SWSURFACE, 60, 80, 16, 0, 0, 0, 0);
  struct look {
    int kind, slot, x, y;
    bool shows_white;
  } looks[] = {
      {0, 0, 9, 9, true},     // the hole in tile 1
      {0, 0, 5, 5, false},    // tile 1 around it
      {2, 0, 35, 10, true},   // kind 2 (tile 3) at its cell (1, 0), tile x 15: past the strip
      {2, 0, 25, 10, false},  // tile x 5: inside the strip
      {1, 0, 5, 5, true},     // kind 1 (tile 4): nothing of it in the strip
  };
  for (const look &l : looks) {
    SDL_FillRect(white, nullptr, SDL_MapRGB(white->format, 255, 255, 255));
    SDL_UpperBlit(piece_sprites[l.kind][l.slot], nullptr, white, nullptr);
    EXPECT_EQ(pixel_at(white, l.x, l.y) == (rgb{255, 255, 255}), l.shows_white)
        << "kind " << l.kind << " slot " << l.slot << " at (" << l.x << ", " << l.y << ")";
  }
  SDL_FreeSurface(white);
  SDL_FreeSurface(strip);
}
