// status_test.cpp -- the status panel below the well, compared pixel for pixel with the texts
// rendered here in the same font.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/drop.h"
#include "game/state.h"
#include "gfx/status.h"
#include "support/fixture.h"

namespace {

using StatusPanel = game_test;

constexpr int PANEL_TOP = 428;

// A surface in the screen's format, the screen's size, all in one colour, freed by the caller.
SDL_Surface *picture_of(rgb colour) {
  SDL_Surface *picture = SDL_ConvertSurface(screen, screen->format, SDL_SWSURFACE);
  fill_rect(picture, 0, 0, SCREEN_W, SCREEN_H, colour);
  return picture;
}

// Paints text as rendered by the 24-point font into a picture of the screen with its left
// edge at x and its top at PANEL_TOP, cut at the window's bottom, pixel by pixel from the
// text's palette; returns the text's width.
int place(SDL_Surface *picture, const char *text, int x, bool right_edge) {
  SDL_Surface *t = TTF_RenderText_Solid(font, text, text_colour);
  EXPECT_NE(t, nullptr) << text;
  if (t == nullptr) return 0;
  int left = right_edge ? x - t->w : x;
  for (int ty = 0; ty < t->h && PANEL_TOP + ty < SCREEN_H; ty++) {
    for (int tx = 0; tx < t->w; tx++) {
      Uint32 index = raw_pixel(t, tx, ty);
      if ((t->flags & SDL_SRCCOLORKEY) && index == t->format->colorkey) continue;
      const SDL_Color &c = t->format->palette->colors[index];
      fill_rect(picture, left + tx, PANEL_TOP + ty, 1, 1, {c.r, c.g, c.b});
    }
  }
  int w = t->w;
  SDL_FreeSurface(t);
  return w;
}

// What the panel rows must hold for these two numbers: black, with the labels from x 5 and
// x 105 and the numbers ending at x 96 and x 196. The caller frees it.
SDL_Surface *expected_panel(const char *count, const char *level) {
  SDL_Surface *picture = picture_of({0, 0, 0});
  place(picture, "Lines:", 5, false);
  place(picture, "Level:", 105, false);
  place(picture, count, 96, true);
  place(picture, level, 196, true);
  return picture;
}

// Where rows first to last - 1 of screen differ from picture, or "".
std::string rows_difference(SDL_Surface *picture, int first, int last) {
  return pixel_difference(screen, picture, 0, first, SCREEN_W, last - first);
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
void expect_panel(const char *count, const char *level, rgb marker) {
  SDL_Surface *picture = expected_panel(count, level);
  SDL_Surface *untouched = picture_of(marker);
  EXPECT_EQ(rows_difference(untouched, 400, PANEL_TOP), "") << "rows 400-427 repainted";
  EXPECT_EQ(rows_difference(picture, PANEL_TOP, SCREEN_H), "")
      << "panel for \"" << count << "\" and \"" << level << "\"";
  SDL_FreeSurface(untouched);
  SDL_FreeSurface(picture);
  EXPECT_LE(rightmost_ink(0, 100), 95) << "line count past its right edge";
  EXPECT_LE(rightmost_ink(100, 200), 195) << "level past its right edge";
}

}  // namespace

TEST_F(StatusPanel, NumbersEndAtTheirRightEdgesAndLabelsStartAtTheirLeftEdges) {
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
    fill_rect(screen, 0, WELL_H, SCREEN_W, PANEL_TOP - WELL_H, {200, 0, 200});
    // The panel's own fill must cover this all.
    fill_rect(screen, 0, PANEL_TOP, SCREEN_W, SCREEN_H - PANEL_TOP, {0, 200, 200});
    lines = c.lines;
    draw_status(lines, level_for(lines));
    expect_panel(c.count, c.level, {200, 0, 200});
  }
}

TEST_F(StatusPanel, LockThatClearsNothingRepaintsTheSameNumbers) {
  // The square resting on the floor; rows 18 and 19 stay short of full.
  start_fixture_game({"##.#......", "##.#......"}, 4, 0, 4, 18, 1);
  lines = 7;
  fill_rect(screen, 0, WELL_H, SCREEN_W, SCREEN_H - WELL_H, {200, 0, 200});
  drop_step();
  EXPECT_EQ(lines, 7);
  EXPECT_EQ(cur_row, 0) << "the piece did not lock\n" << board_text();
  expect_panel("7", "1", {200, 0, 200});
}

// The panel painted by a lock that removes rows shows the count with those rows in it.
TEST_F(StatusPanel, LockThatClearsRowsShowsTheNewCount) {
  struct clear_case {
    const char *what;
    std::vector<std::string> rows;  // the bottom rows; the standing bar falls into column 4
    int lines_before;
    const char *count, *level;
  } cases[] = {
      {"one row", {"####.#####"}, 0, "1", "1"},
      {"four rows", {"####.#####", "####.#####", "####.#####", "####.#####"}, 0, "4", "1"},
      {"the tenth row: level 2", {"####.#####"}, 9, "10", "2"},
  };
  for (const clear_case &c : cases) {
    SCOPED_TRACE(c.what);
    start_fixture_game(c.rows, 0, 0, 4, 16, 0);
    lines = c.lines_before;
    fill_rect(screen, 0, WELL_H, SCREEN_W, SCREEN_H - WELL_H, {200, 0, 200});
    srand(3);
    drop_step();
    ASSERT_EQ(cur_row, 0) << "the piece did not lock\n" << board_text();
    expect_panel(c.count, c.level, {200, 0, 200});
  }
}
