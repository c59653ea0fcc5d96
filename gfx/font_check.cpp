// font_check.cpp -- checks the open font's glyph metrics against the way SDL_ttf places glyphs.
#include "gfx/font_check.h"

#include <initializer_list>

#include "game/state.h"

// 1 when glyph `next` drawn right after glyph `prev` starts at or right of where `prev` starts
// its pen, else 0 with the reason set. Every later glyph then starts at or right of the text's
// start: the pen never moves back, and no glyph reaches behind the pen it was placed at.
// SDL_ttf adds the pair's kerning when the font has a kerning table; it is checked both ways.
static int pair_fits(char prev, char next) {
  int prev_min, prev_max, prev_low, prev_high, prev_advance;
  int next_min, next_max, next_low, next_high, next_advance;
  Uint16 p = static_cast<unsigned char>(prev), n = static_cast<unsigned char>(next);
  if (TTF_GlyphMetrics(font, p, &prev_min, &prev_max, &prev_low, &prev_high, &prev_advance) != 0 ||
      TTF_GlyphMetrics(font, n, &next_min, &next_max, &next_low, &next_high, &next_advance) != 0)
    return 1;
  int prev_index = TTF_GlyphIsProvided(font, p), next_index = TTF_GlyphIsProvided(font, n);
  int kerning = prev_index && next_index ? TTF_GetFontKerningSize(font, prev_index, next_index) : 0;
  for (int step : {prev_advance, prev_advance + kerning}) {
    if (step < 0) {
      SDL_SetError("glyph '%c' would be drawn outside its surface: '%c' before it moves the pen "
                   "back %d pixels", next, prev, -step);
      return 0;
    }
    if (step + next_min < 0) {
      SDL_SetError("glyph '%c' would be drawn outside its surface: its ink starts %d pixels left "
                   "of its pen, after '%c' moved the pen %d", next, -next_min, prev, step);
      return 0;
    }
  }
  return 1;
}

int font_draws_text(const char *text) {
  for (const char *c = text; c[0] != '\0' && c[1] != '\0'; c++)
    if (!pair_fits(c[0], c[1])) return 0;
  return 1;
}

int font_draws_runs_of(const char *chars) {
  for (const char *a = chars; *a != '\0'; a++)
    for (const char *b = chars; *b != '\0'; b++)
      if (!pair_fits(*a, *b)) return 0;
  return 1;
}
