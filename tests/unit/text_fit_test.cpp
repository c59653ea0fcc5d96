// text_fit_test.cpp -- the shipped font's texts fit the strip below the well: the title in rows
// 400-427, the panel in rows 428-448 with the window's last row left free, every glyph whole.
#include <SDL.h>
#include <SDL_ttf.h>

#include <string>

#include "game/state.h"
#include "support/fixture.h"

namespace {

struct ink_rows {
  int first = -1, last = -1;  // the first and last row of the surface with a lit pixel
};

ink_rows rows_with_ink(SDL_Surface *text) {
  ink_rows ink;
  for (int y = 0; y < text->h; y++) {
    for (int x = 0; x < text->w; x++) {
      Uint32 index = raw_pixel(text, x, y);
      if ((text->flags & SDL_SRCCOLORKEY) && index == text->format->colorkey) continue;
      if (ink.first < 0) ink.first = y;
      ink.last = y;
      break;
    }
  }
  return ink;
}

// The font as the game opens it, from the data folder the game reads.
TTF_Font *open_font(int points) {
  TTF_Font *f = TTF_OpenFont(NORVU_ASSETS "/pakenham.ttf", points);
  EXPECT_NE(f, nullptr) << points << " pt: " << SDL_GetError();
  if (f != nullptr) TTF_SetFontStyle(f, TTF_STYLE_NORMAL);
  return f;
}

}  // namespace

TEST(TextFit, EveryTextsInkLiesInsideItsRows) {
  ensure_sdl();
  struct text_case {
    const char *text;
    int points;
    int top;               // the screen row the game blits the text's surface at
    int first, last;       // the screen rows its ink may use
  } cases[] = {
      {"NORVU", 32, 400, 400, 427},       // the title, above the panel
      {"Lines:", 24, 428, 428, 448},      // the panel, one free row above the window's edge
      {"Level:", 24, 428, 428, 448},
      {"0123456789", 24, 428, 428, 448},  // every digit a count or a level can show
  };
  for (const text_case &c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\" at " + std::to_string(c.points) + " pt");
    TTF_Font *f = open_font(c.points);
    if (f == nullptr) continue;
    SDL_Surface *text = TTF_RenderText_Solid(f, c.text, text_colour);
    ASSERT_NE(text, nullptr) << SDL_GetError();
    ink_rows ink = rows_with_ink(text);
    ASSERT_GE(ink.first, 0) << "no ink";
    EXPECT_GE(c.top + ink.first, c.first) << "ink on screen rows " << c.top + ink.first << "-"
                                          << c.top + ink.last;
    EXPECT_LE(c.top + ink.last, c.last) << "ink on screen rows " << c.top + ink.first << "-"
                                        << c.top + ink.last;

    // SDL_ttf places a glyph's top at the font's ascent and cuts off whatever rises above it
    // or falls below the surface: such a glyph would fit only because it is drawn cut.
    for (const char *ch = c.text; *ch != '\0'; ch++) {
      int minx, maxx, miny, maxy, advance;
      EXPECT_TRUE(TTF_GlyphIsProvided(f, static_cast<Uint16>(*ch))) << "no glyph for " << *ch;
      ASSERT_EQ(TTF_GlyphMetrics(f, static_cast<Uint16>(*ch), &minx, &maxx, &miny, &maxy,
                                 &advance), 0);
      EXPECT_LE(maxy, TTF_FontAscent(f)) << *ch << " rises above the surface's top row";
      EXPECT_LE(TTF_FontAscent(f) - miny, text->h) << *ch << " falls below the surface";
    }
    SDL_FreeSurface(text);
    TTF_CloseFont(f);
  }
}

// A label starts 5 pixels into its half and a number ends 4 pixels before the half's end: in
// every half the label and any three-digit number must not run into each other.
TEST(TextFit, LabelAndAnyThreeDigitNumberShareTheirHalf) {
  ensure_sdl();
  TTF_Font *f = open_font(24);
  ASSERT_NE(f, nullptr);
  for (const char *label : {"Lines:", "Level:"}) {
    int label_w = 0, h = 0;
    ASSERT_EQ(TTF_SizeText(f, label, &label_w, &h), 0);
    int widest = 0, widest_number = 0;
    for (int n = 100; n <= 999; n++) {
      int w = 0;
      ASSERT_EQ(TTF_SizeText(f, std::to_string(n).c_str(), &w, &h), 0);
      if (w > widest) {
        widest = w;
        widest_number = n;
      }
    }
    EXPECT_LE(5 + label_w, 96 - widest)
        << label << " is " << label_w << " px wide, " << widest_number << " " << widest
        << " px; the half leaves 91 px for both";
  }
  TTF_CloseFont(f);
}
