// status.cpp -- paints the line count and the level into the strip below the well.
#include "gfx/status.h"

#include <cstdio>

#include "game/state.h"

constexpr int PANEL_Y = 428;  // the title keeps rows 400 to 427
constexpr int PANEL_H = SCREEN_H - PANEL_Y;

int level_for(int cleared) { return cleared / LINES_PER_LEVEL + 1; }

// Renders text and blits it at (x, 428), or with right_edge set ending at x. A text that fails
// to render is left out: nothing is placed by or blitted from a missing surface.
static void draw_text(const char *text, int x, bool right_edge) {
  text_surface = TTF_RenderText_Solid(font, text, text_colour);
  if (text_surface == nullptr) return;
  blit_dst.x = static_cast<Sint16>(right_edge ? x - text_surface->w : x);
  blit_dst.y = PANEL_Y;
  SDL_UpperBlit(text_surface, nullptr, screen, &blit_dst);
  SDL_FreeSurface(text_surface);
  text_surface = nullptr;
}

void draw_status() {
  SDL_Rect fill = {0, PANEL_Y, SCREEN_W, PANEL_H};
  SDL_FillRect(screen, &fill, SDL_MapRGB(screen->format, 0, 0, 0));
  char number[16];
  draw_text("Lines:", 5, false);
  draw_text("Level:", 105, false);
  snprintf(number, sizeof number, "%d", lines);
  draw_text(number, 96, true);
  snprintf(number, sizeof number, "%d", level_for(lines));
  draw_text(number, 196, true);
}
