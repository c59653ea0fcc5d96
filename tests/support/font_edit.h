// font_edit.h -- a TrueType font's tables read and one glyph's metrics rewritten: the fonts the
// tests hand the game's glyph check, made at run time from the shipped one.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The tables of a TrueType font: tag, offset, length, as its table directory says.
struct font_table {
  std::string tag;
  size_t at, length;
};
std::vector<font_table> font_tables(const std::string &font);

// The font's glyph for ch by its Unicode character map (format 4), 0 when it has none.
unsigned font_glyph(const std::string &font, char ch);

// The font with the horizontal metrics of ch's glyph rewritten for the size `points` (SDL_ttf's
// pixels, 72 per inch): its pen advance to advance_px, and its ink's start to ink_px pixels
// right of its pen (left when negative); KEEP leaves it. Moving the ink may change the
// advance SDL_ttf reads by a pixel, as FreeType rounds both ends of the glyph's box. "" when the
// font has no such glyph.
constexpr int KEEP = 1 << 20;
std::string with_glyph_metrics(const std::string &font, char ch, int points, int advance_px,
                               int ink_px);

// Fonts made from `font` (the shipped one) that SDL_ttf would draw outside a text's surface for
// one ordered pair of the characters of one size's texts, and for no other pair of them (the
// title's letters at 32 points; the labels' characters, and the digits, at 24): the glyph check
// must see that pair the way round it is drawn. Each says which pair, at which size, and how
// start-up takes the font: refused with the whole line given, or, where the pair is never
// drawn (line ""), played.
// In a line, '#' stands for a number of pixels: the autohinter that FreeType runs on a font
// without hinting instructions, such as the shipped one, places the changed glyph's ink and
// advance to within a pixel, and differently in different releases.
struct pair_font {
  std::string name;
  std::string content;
  int points;        // the size whose texts hold the pair's characters
  std::string pair;  // the one pair drawn outside the surface, in the order drawn
  std::string line;  // start-up's line on standard error, or "" when the font plays
};
std::vector<pair_font> fonts_unsafe_for_one_pair(const std::string &font);
// 1 when text is the pattern with each '#' a run of digits.
bool matches_pattern(const std::string &text, const std::string &pattern);
