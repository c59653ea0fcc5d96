// font_edit.cpp -- TrueType tables, the character map and the horizontal metrics of one glyph.
#include "font_edit.h"

#include <cstdint>

static uint32_t be16(const std::string &s, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1]));
}

static uint32_t be32(const std::string &s, size_t at) {
  return be16(s, at) << 16 | be16(s, at + 2);
}

static void put_be16(std::string &s, size_t at, uint32_t v) {
  s[at] = static_cast<char>(v >> 8);
  s[at + 1] = static_cast<char>(v);
}

std::vector<font_table> font_tables(const std::string &font) {
  std::vector<font_table> out;
  if (font.size() < 12) return out;
  for (size_t i = 0, n = be16(font, 4); i < n && 12 + 16 * i + 16 <= font.size(); i++) {
    size_t at = 12 + 16 * i;
    out.push_back({font.substr(at, 4), be32(font, at + 8), be32(font, at + 12)});
  }
  return out;
}

static font_table table_of(const std::string &font, const std::string &tag) {
  for (const font_table &t : font_tables(font))
    if (t.tag == tag && t.at + t.length <= font.size()) return t;
  return {"", 0, 0};
}

unsigned font_glyph(const std::string &font, char ch) {
  font_table cmap = table_of(font, "cmap");
  if (cmap.length < 4) return 0;
  uint32_t code = static_cast<uint8_t>(ch);
  for (size_t i = 0, n = be16(font, cmap.at + 2); i < n; i++) {
    size_t entry = cmap.at + 4 + 8 * i;
    if (entry + 8 > cmap.at + cmap.length) break;
    // Unicode: platform 0, or platform 3 encoding 1.
    uint32_t platform = be16(font, entry), encoding = be16(font, entry + 2);
    if (!(platform == 0 || (platform == 3 && encoding == 1))) continue;
    size_t sub = cmap.at + be32(font, entry + 4);
    if (sub + 14 > font.size() || be16(font, sub) != 4) continue;
    size_t segments = be16(font, sub + 6) / 2;
    size_t ends = sub + 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
           ranges = deltas + 2 * segments;
    if (ranges + 2 * segments > font.size()) continue;
    for (size_t s = 0; s < segments; s++) {
      if (code > be16(font, ends + 2 * s)) continue;
      uint32_t start = be16(font, starts + 2 * s);
      if (code < start) break;
      uint32_t delta = be16(font, deltas + 2 * s), range = be16(font, ranges + 2 * s);
      if (range == 0) return (code + delta) & 0xffff;
      size_t at = ranges + 2 * s + range + 2 * (code - start);
      if (at + 2 > font.size()) break;
      uint32_t glyph = be16(font, at);
      return glyph == 0 ? 0 : (glyph + delta) & 0xffff;
    }
  }
  return 0;
}

std::string with_glyph_metrics(const std::string &font, char ch, int points, int advance_px,
                               int ink_px) {
  font_table head = table_of(font, "head"), hhea = table_of(font, "hhea"),
             hmtx = table_of(font, "hmtx");
  unsigned glyph = font_glyph(font, ch);
  if (head.length < 54 || hhea.length < 36 || glyph == 0) return "";
  double units_per_px = static_cast<double>(be16(font, head.at + 18)) / points;
  // A glyph past the long metrics shares the last advance: only its own bearing can change.
  unsigned long_metrics = be16(font, hhea.at + 34);
  size_t bearing = glyph < long_metrics ? hmtx.at + 4 * glyph + 2
                                        : hmtx.at + 4 * long_metrics + 2 * (glyph - long_metrics);
  if (bearing + 2 > hmtx.at + hmtx.length || (advance_px != KEEP && glyph >= long_metrics))
    return "";
  // Font units cut towards 0, a hair inside the pixel asked for: FreeType rounds hinted
  // metrics to the nearest pixel, and SDL_ttf an unhinted ink's start down and advance up.
  auto units = [&](int px) {
    return static_cast<uint32_t>(static_cast<int32_t>(px * units_per_px));
  };
  std::string out = font;
  if (advance_px != KEEP) put_be16(out, bearing - 2, units(advance_px));
  if (ink_px != KEEP) put_be16(out, bearing, units(ink_px));
  return out;
}

std::vector<pair_font> fonts_unsafe_for_one_pair(const std::string &font) {
  // In the shipped font at 24 points '1' advances 7 pixels and every other digit at least 11,
  // and at 32 points every letter of the title at least 15: a '0' whose ink starts 9 pixels
  // left of its pen reaches out only after the '1'; an advance of 3 lets a glyph whose ink
  // starts 4 left reach out after that one glyph alone.
  const std::string size_24 = "Couldn't load 24 pt font: ", size_32 = "Couldn't load 32 pt font: ";
  return {
      {"'0' inked 9 px left of its pen: \"10\" alone, a pair in descending order",
       with_glyph_metrics(font, '0', 24, KEEP, -9), 24, "10",
       size_24 + "glyph '0' would be drawn outside its surface: its ink starts # pixels left of "
                 "its pen, after '1' moved the pen #"},
      {"'0' advancing 3 px and '1' inked 4 px left: \"01\" alone, a pair in ascending order",
       with_glyph_metrics(with_glyph_metrics(font, '0', 24, 3, KEEP), '1', 24, KEEP, -4), 24,
       "01",
       size_24 + "glyph '1' would be drawn outside its surface: its ink starts # pixels left of "
                 "its pen, after '0' moved the pen #"},
      {"'N' advancing 3 px and 'O' inked 4 px left: \"NO\" alone, as the title draws it",
       with_glyph_metrics(with_glyph_metrics(font, 'N', 32, 3, KEEP), 'O', 32, KEEP, -4), 32,
       "NO",
       size_32 + "glyph 'O' would be drawn outside its surface: its ink starts # pixels left of "
                 "its pen, after 'N' moved the pen #"},
      {"'O' advancing 3 px and 'N' inked 4 px left: \"ON\" alone, which the title never draws",
       with_glyph_metrics(with_glyph_metrics(font, 'O', 32, 3, KEEP), 'N', 32, KEEP, -4), 32,
       "ON", ""},
  };
}

bool matches_pattern(const std::string &text, const std::string &pattern) {
  size_t t = 0;
  for (char p : pattern) {
    if (p != '#') {
      if (t == text.size() || text[t] != p) return false;
      t++;
      continue;
    }
    size_t digits = t;
    while (t < text.size() && text[t] >= '0' && text[t] <= '9') t++;
    if (t == digits) return false;
  }
  return t == text.size();
}
