// text_fit.cpp -- whether the open font's texts fit the strip below the well they are drawn in.
#include "gfx/text_fit.h"

#include "game/state.h"

static_assert(STRIP_W == SCREEN_W && STRIP_H == SCREEN_H - WELL_H, "the strip below the well");

int font_fits_strip(std::initializer_list<const char *> texts) {
  int line = TTF_FontHeight(font);
  if (line > STRIP_H) {
    SDL_SetError("its lines are %d pixels tall, more than the %d rows of the strip below the well",
                 line, STRIP_H);
    return 0;
  }
  for (const char *text : texts) {
    int w = 0, h = 0;
    // A text that cannot be measured cannot be rendered either: it is never drawn.
    if (TTF_SizeText(font, text, &w, &h) != 0) continue;
    if (w > STRIP_W || h > STRIP_H) {
      SDL_SetError("\"%s\" would be %d \xc3\x97 %d pixels, more than the %d \xc3\x97 %d of the strip "
                   "below the well", text, w, h, STRIP_W, STRIP_H);
      return 0;
    }
  }
  return 1;
}
