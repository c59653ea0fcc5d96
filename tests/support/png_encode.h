// png_encode.h -- PNG files made through libpng from rows of bytes, in any colour type at 8 bits
// a channel: the pictures the tests hand the game and the screenshots they keep.
#pragma once

#include <png.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a PNG is besides its pixels, written with designated initializers: every member has a
// start value, so a caller names only what its picture has. The rows come top down, each w
// pixels in the colour type's own layout: one palette index, grey, RGB or RGBA bytes a pixel.
struct png_spec {
  int w = 0, h = 0;
  int colour_type = PNG_COLOR_TYPE_RGB;      // a PNG_COLOR_TYPE_ of libpng
  std::vector<png_color> palette = {};       // PLTE, for a palette picture
  std::vector<png_byte> palette_alpha = {};  // tRNS: the alpha of the first palette entries
  std::optional<png_color_16> key = {};      // tRNS: the colour key of a grey or RGB picture
  int compression = 6;                       // zlib's level, 0 (none) to 9 (smallest)
};

// The bytes of the PNG file, or "" when libpng refuses the shape or rows holds fewer than h
// rows. Changes nothing.
std::string encode_png(const png_spec &shape, const std::vector<uint8_t> &rows);

// Writes encode_png's bytes to path, replacing what was there; false when either fails.
bool write_png(const std::string &path, const png_spec &shape, const std::vector<uint8_t> &rows);
