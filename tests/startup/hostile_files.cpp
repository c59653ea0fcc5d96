// hostile_files.cpp -- builds the hostile data files: PNG chunks, see-through PNGs, other formats.
#include "hostile_files.h"

#include <zlib.h>

#include "png_encode.h"
#include "xharness.h"

// Builds, splits and edits image and font files as in-memory byte strings, so that a caller can
// damage a chosen part and keep the rest well formed. For an existing PNG, a walk over its chunks
// yields offsets, and a rewrite splices new data in at one of them. New PNGs come either from the
// shared encoder or, where exact sample bits matter, from rows packed here and wrapped chunk by
// chunk. Multi-byte fields are big-endian throughout, and nothing is kept between calls; only the
// format conversion touches the disk, in a temporary folder.
static uint32_t be32(const std::string &s, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3]));
}

static std::string put_be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

std::vector<png_chunk> png_chunks(const std::string &png) {
  std::vector<png_chunk> out;
  // Chunks begin after the 8-byte signature. A chunk is listed once its length and type fit, even
  // if its data runs past the end; that length then ends the walk.
  for (size_t at = 8; at + 8 <= png.size();) {
    png_chunk c{at, be32(png, at), png.substr(at + 4, 4)};
    out.push_back(c);
    at += 12 + c.length;
  }
  return out;
}

png_chunk find_chunk(const std::string &png, const std::string &type) {
  for (const png_chunk &c : png_chunks(png))
    if (c.type == type) return c;
  // No real chunk can have offset 0, since the signature is there.
  return {0, 0, ""};
}

std::string rewrite_chunk(const std::string &png, size_t at, const std::string &data) {
  uint32_t length = be32(png, at);
  // A PNG checksum covers type and data but not the length field, hence the joined body.
  std::string type = png.substr(at + 4, 4), body = type + data;
  uLong crc =
      crc32(0, reinterpret_cast<const Bytef *>(body.data()), static_cast<uInt>(body.size()));
  // The tail is found with the old length: a 13-byte chunk at 8 resumes at 33. The old chunk must
  // lie wholly inside the file, or substr throws.
  return png.substr(0, at) + put_be32(static_cast<uint32_t>(data.size())) + body +
         put_be32(static_cast<uint32_t>(crc)) + png.substr(at + 12 + length);
}

std::string rgba_png(const rgba_picture &pic) {
  return encode_png({.w = pic.w, .h = pic.h, .colour_type = PNG_COLOR_TYPE_RGB_ALPHA}, pic.px);
}

std::string keyed_png(const rgba_picture &pic, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> rgb;
  for (size_t i = 0; i < pic.px.size(); i += 4) rgb.insert(rgb.end(), &pic.px[i], &pic.px[i + 3]);
  png_color_16 key{};
  key.red = r;
  key.green = g;
  key.blue = b;
  return encode_png({.w = pic.w, .h = pic.h, .colour_type = PNG_COLOR_TYPE_RGB, .key = key}, rgb);
}

std::string shaded_ppm(int w, int h) {
  std::string out = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      // Stays within a byte: red climbs from 40 to 238 over 100 columns, then starts again.
      out += static_cast<char>(40 + x * 2 % 200);
      out += static_cast<char>(60 + y * 7 % 180);
      out += static_cast<char>(120);
    }
  }
  return out;
}

std::string converted(const std::string &ppm, const std::string &format) {
  empty_dir dir;
  // The extension is what tells convert which format to write.
  std::string out = "out." + format;
  if (!write_file(dir.file("in.ppm"), ppm)) return "";
  run_result r = run_bounded({"convert", "in.ppm", out}, dir.path, {}, 30000);
  return r.status == 0 ? read_file(dir.file(out)) : "";
}

// The header of a version-0 XCF: magic, width, height, RGB base type, then an empty property
// list and no layers or channels.
std::string xcf_file(int w, int h) {
  // The count 14 takes in the literal's closing zero byte, which is part of the magic.
  return std::string("gimp xcf file", 14) + put_be32(w) + put_be32(h) + put_be32(0) + put_be32(0) +
         put_be32(0) + put_be32(0) + put_be32(0);
}

static std::string png_chunk_bytes(const std::string &type, const std::string &data) {
  std::string body = type + data;
  uLong crc =
      crc32(0, reinterpret_cast<const Bytef *>(body.data()), static_cast<uInt>(body.size()));
  return put_be32(static_cast<uint32_t>(data.size())) + body + put_be32(static_cast<uint32_t>(crc));
}

std::string with_chunks(const std::string &png, const std::string &type, const std::string &data,
                        int count) {
  png_chunk ihdr = find_chunk(png, "IHDR");
  size_t after = ihdr.at + 12 + ihdr.length;
  std::string one = png_chunk_bytes(type, data), many;
  many.reserve(one.size() * static_cast<size_t>(count));
  for (int i = 0; i < count; i++) many += one;
  return png.substr(0, after) + many + png.substr(after);
}

std::string zlib_bytes(const std::string &data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string packed(size, '\0');
  compress2(reinterpret_cast<Bytef *>(packed.data()), &size,
            reinterpret_cast<const Bytef *>(data.data()), static_cast<uLong>(data.size()), 9);
  packed.resize(size);
  return packed;
}

// A PNG of raw unfiltered rows: IHDR, the optional PLTE and tRNS, IDAT and IEND.
static std::string raw_png(int w, int h, int depth, int colour_type, const std::string &rows,
                           const std::string &trns, const std::string &plte = "") {
  uLongf size = compressBound(static_cast<uLong>(rows.size()));
  std::string packed(size, '\0');
  compress2(reinterpret_cast<Bytef *>(packed.data()), &size,
            reinterpret_cast<const Bytef *>(rows.data()), static_cast<uLong>(rows.size()), 6);
  packed.resize(size);
  std::string ihdr = put_be32(w) + put_be32(h) + static_cast<char>(depth) +
                     static_cast<char>(colour_type) + std::string(3, '\0');
  std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk_bytes("IHDR", ihdr);
  if (!plte.empty()) png += png_chunk_bytes("PLTE", plte);
  if (!trns.empty()) png += png_chunk_bytes("tRNS", trns);
  return png + png_chunk_bytes("IDAT", packed) + png_chunk_bytes("IEND", "");
}

std::string palette_png(int w, int h, int colours, const std::vector<uint8_t> &indices,
                        const std::string &alpha) {
  std::string plte, rows;
  for (int i = 0; i < colours; i++) {
    plte += static_cast<char>(60 + i * 150 / colours);
    plte += static_cast<char>(120);
    plte += static_cast<char>(200 - i * 100 / colours);
  }
  for (int y = 0; y < h; y++) {
    rows += '\0';
    for (int x = 0; x < w; x++) rows += static_cast<char>(indices[static_cast<size_t>(y) * w + x]);
  }
  return raw_png(w, h, 8, 3, rows, alpha, plte);
}

std::string grey_png(int w, int h, int depth, const std::vector<uint16_t> &levels, int key) {
  std::string raw;
  for (int y = 0; y < h; y++) {
    raw += '\0';  // filter: none
    uint32_t bits = 0;
    int held = 0;
    for (int x = 0; x < w; x++) {
      uint16_t v = levels[static_cast<size_t>(y) * w + x];
      if (depth == 16) {
        raw += static_cast<char>(v >> 8);
        raw += static_cast<char>(v);
        continue;
      }
      // The leftmost pixel ends in the highest bits: at depth 2, levels 1, 2, 3, 0 pack to 0x6c.
      // Depths below 16 divide 8, so held lands exactly on 8.
      bits = bits << depth | v;
      held += depth;
      if (held == 8) {
        raw += static_cast<char>(bits);
        bits = 0;
        held = 0;
      }
    }
    // Each row starts on a new byte, so a partial one is padded with low zero bits.
    if (held > 0) raw += static_cast<char>(bits << (8 - held));
  }
  std::string trns;
  // The key takes two bytes at every depth, and 0 is a valid key.
  if (key >= 0) trns = {static_cast<char>(key >> 8), static_cast<char>(key)};
  return raw_png(w, h, depth, 0, raw, trns);
}

std::string keyed_rgb16_png(const rgba_picture &pic, uint8_t r, uint8_t g, uint8_t b,
                            uint8_t low_xor) {
  auto wide = [=](uint8_t c) {
    return std::string{static_cast<char>(c), static_cast<char>(c ^ low_xor)};
  };
  std::string raw;
  for (int y = 0; y < pic.h; y++) {
    raw += '\0';
    for (int x = 0; x < pic.w; x++) {
      const uint8_t *p = &pic.px[(static_cast<size_t>(y) * pic.w + x) * 4];
      raw += wide(p[0]) + wide(p[1]) + wide(p[2]);
    }
  }
  return raw_png(pic.w, pic.h, 16, 2, raw, wide(r) + wide(g) + wide(b));
}

rgba_picture rgba_of(int w, int h, int depth, const std::vector<uint16_t> &levels, int key) {
  rgba_picture pic{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
  for (size_t i = 0; i < levels.size(); i++) {
    uint16_t v = levels[i];
    // The division is exact for depths 1 to 8: at depth 2 the factor is 85, so level 2 gives 170.
    uint8_t grey = depth == 16 ? static_cast<uint8_t>(v >> 8)
                               : static_cast<uint8_t>(v * (255 / ((1 << depth) - 1)));
    pic.px[i * 4] = pic.px[i * 4 + 1] = pic.px[i * 4 + 2] = grey;
    // Compares the full level, so 0x1234 stays opaque under key 0x1235 though both show grey 0x12.
    // A negative key matches nothing.
    pic.px[i * 4 + 3] = v == key ? 0 : 255;
  }
  return pic;
}
