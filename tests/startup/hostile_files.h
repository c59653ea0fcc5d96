// hostile_files.h -- data files made to break a loader: PNG chunks rewritten, pictures with
// see-through parts, other image formats under a .png name. All made at run time, none stored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "font_edit.h"  // font_tables

// One chunk of a PNG file: where it starts (at its length field) and its four-letter type.
struct png_chunk {
  size_t at, length;
  std::string type;
};
std::vector<png_chunk> png_chunks(const std::string &png);
// The chunk of that type, or one with `at` 0 when there is none.
png_chunk find_chunk(const std::string &png, const std::string &type);
// The PNG with `count` chunks of that type and data put in right after its IHDR.
std::string with_chunks(const std::string &png, const std::string &type, const std::string &data,
                        int count);
// data compressed as a zlib stream, as zTXt, iTXt and iCCP hold it.
std::string zlib_bytes(const std::string &data);
// The PNG with the chunk starting at `at` given new data and a checksum that matches it.
std::string rewrite_chunk(const std::string &png, size_t at, const std::string &data);

// An RGBA picture, 4 bytes a pixel, rows top down. rgba_png gives its bytes as an RGBA PNG,
// keyed_png as an RGB PNG (alpha dropped) whose colour key (tRNS) is r, g, b.
struct rgba_picture {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
};
std::string rgba_png(const rgba_picture &pic);
std::string keyed_png(const rgba_picture &pic, uint8_t r, uint8_t g, uint8_t b);

// The picture in another format, made by ImageMagick's convert from `ppm` (a binary PPM):
// "" when convert cannot make it. xcf is written here, since convert only reads it.
std::string converted(const std::string &ppm, const std::string &format);
std::string xcf_file(int w, int h);
// A binary PPM of w x h, shaded.
std::string shaded_ppm(int w, int h);

// A grey PNG of w x h at bit depth 1, 2, 4, 8 or 16, from levels (one a pixel, rows top down,
// each below 2^depth), with tRNS making the level `key` transparent when key >= 0. Rows are
// stored unfiltered. rgba_of gives the same picture as RGBA at 8 bits a channel, as libpng
// expands it: level times 255 / (2^depth - 1), 16-bit levels cut to their high byte, the key
// level alpha 0 and every other level alpha 255.
std::string grey_png(int w, int h, int depth, const std::vector<uint16_t> &levels, int key);
rgba_picture rgba_of(int w, int h, int depth, const std::vector<uint16_t> &levels, int key);

// An 8-bit palette PNG of w x h from indices (one a pixel, rows top down), with `colours`
// entries in its PLTE (shades of one hue) and, when alpha is not empty, a tRNS of those alphas.
// An index may lie past the PLTE: nothing here checks them.
std::string palette_png(int w, int h, int colours, const std::vector<uint8_t> &indices,
                        const std::string &alpha);

// The picture as an RGB PNG at 16 bits a channel, alpha dropped, with the colour key r, g, b
// (tRNS). Each 8-bit channel c is stored as c * 256 + (c ^ low_xor): the high byte is the
// colour, the low byte another one, as a 16-bit picture's low bytes are.
std::string keyed_rgb16_png(const rgba_picture &pic, uint8_t r, uint8_t g, uint8_t b,
                            uint8_t low_xor = 0x5a);
