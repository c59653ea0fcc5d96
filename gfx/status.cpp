// status.cpp -- draws the texts of the strip below the well, and paints the line count and the
// level into it.
#include "gfx/status.h"

#include <cstdio>

#include "game/state.h"
#include "gfx/font_check.h"
#include "gfx/text_fit.h"

// The texts of the strip: each is checked against the font (font_draws_*) as it is drawn.
constexpr const char *TITLE_TEXT = "NORVU";
constexpr const char *LINES_LABEL = "Lines:";
constexpr const char *LEVEL_LABEL = "Level:";

int draw_text(const char *text, int x, int y, text_anchor anchor) {
  text_surface = TTF_RenderText_Solid(font, text, text_colour);
  // Nothing is placed by or blitted from a missing surface.
  if (text_surface == nullptr) return 0;
  int left = x;
  if (anchor == TEXT_CENTRE) left = x - text_surface->w / 2;
  if (anchor == TEXT_RIGHT) left = x - text_surface->w;
  blit_dst.x = static_cast<Sint16>(left);
  blit_dst.y = static_cast<Sint16>(y);
  SDL_UpperBlit(text_surface, nullptr, screen, &blit_dst);
  SDL_FreeSurface(text_surface);
  text_surface = nullptr;
  return 1;
}

int draw_title() { return draw_text(TITLE_TEXT, TITLE_X, TITLE_Y, TEXT_CENTRE); }

int font_draws_title() { return font_draws_text(TITLE_TEXT); }

int font_fits_title() { return font_fits_strip({TITLE_TEXT}); }

// The widest number a game shows: three of the widest digit. From 300 rows on gravity has no
// period left, and no game lasts long after that.
static void widest_number(char (&number)[4]) {
  int widest = -1;
  number[0] = '0';
  for (char digit = '0'; digit <= '9'; digit++) {
    char text[2] = {digit, '\0'};
    int w = 0, h = 0;
    if (TTF_SizeText(font, text, &w, &h) == 0 && w > widest) {
      widest = w;
      number[0] = digit;
    }
  }
  number[1] = number[2] = number[0];
  number[3] = '\0';
}

int font_draws_panel() {
  return font_draws_text(LINES_LABEL) && font_draws_text(LEVEL_LABEL) &&
         font_draws_runs_of("0123456789");
}

int font_fits_panel() {
  char number[4];
  widest_number(number);
  return font_fits_strip({LINES_LABEL, LEVEL_LABEL, number});
}

// A text that fails to render is left out of the panel.
void draw_status(int cleared, int level) {
  SDL_Rect fill = {0, PANEL_Y, SCREEN_W, SCREEN_H - PANEL_Y};
  SDL_FillRect(screen, &fill, SDL_MapRGB(screen->format, 0, 0, 0));
  char number[16];
  draw_text(LINES_LABEL, LINES_LABEL_X, PANEL_Y, TEXT_LEFT);
  draw_text(LEVEL_LABEL, LEVEL_LABEL_X, PANEL_Y, TEXT_LEFT);
  snprintf(number, sizeof number, "%d", cleared);
  draw_text(number, LINES_VALUE_X, PANEL_Y, TEXT_RIGHT);
  snprintf(number, sizeof number, "%d", level);
  draw_text(number, LEVEL_VALUE_X, PANEL_Y, TEXT_RIGHT);
}
