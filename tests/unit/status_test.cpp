// status_test.cpp -- the status panel below the well, compared pixel for pixel with the texts
// rendered here in the same font.
#include <SDL.h>
#include <SDL_ttf.h>

#include <sstream>
#include <string>
#include <vector>

#include "game/drop.h"
#include "game/state.h"
#include "gfx/status.h"
#include "support/fixture.h"

namespace {

constexpr int PANEL_TOP = 428;

// Paints text as rendered by the 24-point font into a picture of the screen with its left
// edge at x and its top at PANEL_TOP, cut at the window's bottom; returns the text's width.
int place(std::vector<Uint32> &picture, const char *text, int x, bool right_edge) {
  SDL_Surface *t = TTF_RenderText_Solid(font, text, text_colour);
  EXPECT_NE(t, nullptr) << text;
  if (t == nullptr) return 0;
  int left = right_edge ? x - t->w : x;
  for (int ty = 0; ty < t->h && PANEL_TOP + ty < SCREEN_H; ty++) {
    for (int tx = 0; tx < t->w; tx++) {
      Uint32 index = raw_pixel(t, tx, ty);
      if ((t->flags & SDL_SRCCOLORKEY) && index == t->format->colorkey) continue;
      const SDL_Color &c = t->format->palette->colors[index];
      picture[static_cast<size_t>((PANEL_TOP + ty) * SCREEN_W + left + tx)] =
          SDL_MapRGB(screen->format, c.r, c.g, c.b);
    }
  }
  int w = t->w;
  SDL_FreeSurface(t);
  return w;
}

// What the panel rows must hold for these two numbers: black, with the labels from x 5 and
// x 105 and the numbers ending at x 96 and x 196.
std::vector<Uint32> expected_panel(const char *count, const char *level) {
  std::vector<Uint32> picture(static_cast<size_t>(SCREEN_W * SCREEN_H),
                              SDL_MapRGB(screen->format, 0, 0, 0));
  place(picture, "Lines:", 5, false);
  place(picture, "Level:", 105, false);
  place(picture, count, 96, true);
  place(picture, level, 196, true);
  return picture;
}

void fill_rows(int first, int last, Uint8 r, Uint8 g, Uint8 b) {
  SDL_Rect rows = {0, static_cast<Sint16>(first), SCREEN_W, static_cast<Uint16>(last - first)};
  SDL_FillRect(screen, &rows, SDL_MapRGB(screen->format, r, g, b));
}

// The first pixel of rows first to last - 1 where screen differs from picture, or "".
std::string panel_difference(const std::vector<Uint32> &picture, int first, int last) {
  std::vector<Uint32> got = snapshot(screen);
  int count = 0;
  std::ostringstream out;
  for (int y = first; y < last; y++) {
    for (int x = 0; x < SCREEN_W; x++) {
      size_t i = static_cast<size_t>(y * SCREEN_W + x);
      if (got[i] == picture[i]) continue;
      if (count++ == 0)
        out << "first difference at (" << x << ", " << y << "): got 0x" << std::hex << got[i]
            << " want 0x" << picture[i] << std::dec;
    }
  }
  if (count) out << "; " << count << " pixels differ";
  return out.str();
}

// The rightmost pixel of the panel rows between x from and to - 1 that is not black, or -1.
int rightmost_ink(int from, int to) {
  Uint32 black = SDL_MapRGB(screen->format, 0, 0, 0);
  for (int x = to - 1; x >= from; x--)
    for (int y = PANEL_TOP; y < SCREEN_H; y++)
      if (raw_pixel(screen, x, y) != black) return x;
  return -1;
}

// Checks the whole strip after a panel repaint for these numbers: rows 400-427 still hold the
// marker painted before, rows 428-449 exactly the expected panel.
void expect_panel(const char *count, const char *level, Uint32 marker) {
  std::vector<Uint32> picture = expected_panel(count, level);
  std::vector<Uint32> untouched(static_cast<size_t>(SCREEN_W * SCREEN_H), marker);
  EXPECT_EQ(panel_difference(untouched, 400, PANEL_TOP), "") << "rows 400-427 repainted";
  EXPECT_EQ(panel_difference(picture, PANEL_TOP, SCREEN_H), "")
      << "panel for \"" << count << "\" and \"" << level << "\"";
  EXPECT_LE(rightmost_ink(0, 100), 95) << "line count past its right edge";
  EXPECT_LE(rightmost_ink(100, 200), 195) << "level past its right edge";
}

}  // namespace

TEST(StatusPanel, NumbersEndAtTheirRightEdgesAndLabelsStartAtTheirLeftEdges) {
  struct panel_case {
    int lines;
    const char *count, *level;
  } cases[] = {
      {0, "0", "1"},   {7, "7", "1"},     {9, "9", "1"},         {10, "10", "2"},
      {19, "19", "2"}, {20, "20", "3"},   {123, "123", "13"},    {1000, "1000", "101"},
  };
  for (const panel_case &c : cases) {
    SCOPED_TRACE("lines " + std::to_string(c.lines));
    reset_game_state();
    fill_rows(400, PANEL_TOP, 200, 0, 200);
    fill_rows(PANEL_TOP, SCREEN_H, 0, 200, 200);  // the fill must cover it all
    lines = c.lines;
    draw_status();
    expect_panel(c.count, c.level, SDL_MapRGB(screen->format, 200, 0, 200));
  }
}

TEST(StatusPanel, LockThatClearsNothingRepaintsTheSameNumbers) {
  // The square resting on the floor; rows 18 and 19 stay short of full.
  start_fixture_game({"##.#......", "##.#......"}, 4, 0, 4, 18, 1);
  lines = 7;
  fill_rows(400, SCREEN_H, 200, 0, 200);
  drop_step();
  EXPECT_EQ(lines, 7);
  EXPECT_EQ(cur_row, 0) << "the piece did not lock\n" << board_text();
  expect_panel("7", "1", SDL_MapRGB(screen->format, 200, 0, 200));
  end_fixture_game();
}
