// background_test.cpp -- back.png is kept in the screen's format only when that changes no
// pixel of the well: pictures with a colour key or an alpha channel are kept as loaded.
#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <string>
#include <vector>

#include "app/shell.h"
#include "game/state.h"
#include "gfx/layers.h"
#include "png_encode.h"
#include "support/fixture.h"
#include "scratch.h"

namespace {

constexpr int W = 20, H = 10;  // left half, right half

// The key colour and an opaque colour that is a different colour in the file but the same
// 16-bit pixel as the key: (255, 0, 255) and (250, 2, 252) both become red 31, green 0, blue 31.
const png_color KEY = {255, 0, 255}, ON_KEY = {250, 2, 252}, OTHER = {0, 128, 255};

// H rows of W pixels: the left pixel's bytes in the left half, the right pixel's in the right.
std::vector<png_byte> halves(const std::vector<png_byte> &left,
                             const std::vector<png_byte> &right) {
  std::vector<png_byte> rows;
  for (int y = 0; y < H; y++) {
    for (int x = 0; x < W; x++) {
      const std::vector<png_byte> &pixel = x < W / 2 ? left : right;
      rows.insert(rows.end(), pixel.begin(), pixel.end());
    }
  }
  return rows;
}

struct picture_case {
  const char *name;
  int colour_type;
  std::vector<png_color> palette;
  std::vector<png_byte> palette_alpha;
  std::vector<png_byte> rows;
  bool keyed;      // SDL_image gives the loaded picture a colour key
  bool converted;  // start-up puts it into the screen's format
};

}  // namespace

// The well a game starts with (board_image, the background on black) must look as the
// picture does when drawn as loaded. Converting a keyed picture would carry the key over as
// a 16-bit value and make the opaque right half see-through as well.
TEST(Background, ConvertedOnlyWhereNoPixelOfTheWellChanges) {
  ensure_sdl();
  const picture_case cases[] = {
      {"palette, index 0 transparent, index 1 opaque on the key's 16-bit value",
       PNG_COLOR_TYPE_PALETTE, {KEY, ON_KEY}, {0}, halves({0}, {1}), true, false},
      {"palette without transparency", PNG_COLOR_TYPE_PALETTE, {KEY, ON_KEY}, {},
       halves({0}, {1}), false, true},
      {"opaque RGB", PNG_COLOR_TYPE_RGB, {}, {},
       halves({OTHER.red, OTHER.green, OTHER.blue}, {ON_KEY.red, ON_KEY.green, ON_KEY.blue}),
       false, true},
      {"RGBA, left half half see-through", PNG_COLOR_TYPE_RGB_ALPHA, {}, {},
       halves({OTHER.red, OTHER.green, OTHER.blue, 128},
              {ON_KEY.red, ON_KEY.green, ON_KEY.blue, 255}),
       false, false},
  };
  empty_dir folder;
  const std::string path = folder.file("back.png");
  presentation_guard keep;  // the shipped background, back whatever fails
  for (const picture_case &c : cases) {
    SCOPED_TRACE(c.name);
    const png_spec shape{.w = W,
                        .h = H,
                        .colour_type = c.colour_type,
                        .palette = c.palette,
                        .palette_alpha = c.palette_alpha};
    ASSERT_TRUE(write_png(path, shape, c.rows));
    SDL_Surface *loaded = IMG_Load(path.c_str());
    SDL_Surface *as_loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << SDL_GetError();
    ASSERT_NE(as_loaded, nullptr) << SDL_GetError();
    EXPECT_EQ((loaded->flags & SDL_SRCCOLORKEY) != 0, c.keyed) << "not the fixture it claims";

    background = loaded;
    convert_background();
    EXPECT_EQ(background != loaded, c.converted);
    make_game_layers();
    SDL_Surface *want = make_layer();
    SDL_UpperBlit(as_loaded, nullptr, want, nullptr);
    EXPECT_EQ(pixel_difference(board_image, want, 0, 0, WELL_W, WELL_H), "");

    SDL_FreeSurface(want);
    SDL_FreeSurface(as_loaded);
    free_game_layers();
    SDL_FreeSurface(background);
    background = nullptr;
  }
}
