// startup_screen_test.cpp -- what start_up draws and sets before the first event: the window,
// the well from back.png, the title centred below it, the caption and the event records.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <string>

#include "game/state.h"
#include "support/fixture.h"

namespace {

// The program's start values, read before any test or start-up has run.
const int wrap_mode_at_load = wrap_mode;
const int playing_at_load = playing;

}  // namespace

TEST(StartScreen, WindowIs200By450AtSixteenBits) {
  ensure_sdl();
  EXPECT_EQ(screen->w, 200);
  EXPECT_EQ(screen->h, 450);
  EXPECT_EQ(screen->format->BitsPerPixel, 16);
  SDL_Surface *start = start_screen();
  EXPECT_EQ(start->w, 200);
  EXPECT_EQ(start->h, 450);
}

TEST(StartScreen, WellRowsShowBackPng) {
  SDL_Surface *start = start_screen();
  ASSERT_NE(background, nullptr);
  ASSERT_GE(background->w, WELL_W);
  ASSERT_GE(background->h, WELL_H);
  SDL_Surface *back = SDL_ConvertSurface(background, start->format, SDL_SWSURFACE);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(pixel_difference(start, back, 0, 0, WELL_W, WELL_H), "");
  SDL_FreeSurface(back);
}

// The strip holds the title as the 32-point font renders it, with its surface at x 100 - w / 2
// and its top at row 400, on the black of the new window.
TEST(StartScreen, TitleIsCentredOnTheMiddleColumnBelowTheWell) {
  SDL_Surface *start = start_screen();
  TTF_Font *big = TTF_OpenFont(NORVU_ASSETS "/pakenham.ttf", 32);
  ASSERT_NE(big, nullptr) << SDL_GetError();
  TTF_SetFontStyle(big, TTF_STYLE_NORMAL);
  SDL_Surface *title = TTF_RenderText_Solid(big, "NORVU", SDL_Color{255, 255, 255, 0});
  ASSERT_NE(title, nullptr) << SDL_GetError();
  TTF_CloseFont(big);

  SDL_Surface *want = SDL_ConvertSurface(start, start->format, SDL_SWSURFACE);
  SDL_Rect strip = {0, WELL_H, SCREEN_W, SCREEN_H - WELL_H};
  SDL_FillRect(want, &strip, SDL_MapRGB(want->format, 0, 0, 0));
  SDL_Rect at = {static_cast<Sint16>(100 - title->w / 2), WELL_H, 0, 0};
  SDL_UpperBlit(title, nullptr, want, &at);
  EXPECT_EQ(pixel_difference(start, want, 0, WELL_H, SCREEN_W, SCREEN_H - WELL_H), "")
      << "title " << title->w << " x " << title->h << " expected at x " << 100 - title->w / 2;

  // The check above can only fail where the title shows: there is white to compare.
  Uint32 white = SDL_MapRGB(start->format, 255, 255, 255);
  int left = SCREEN_W, right = -1;
  for (int y = WELL_H; y < SCREEN_H; y++)
    for (int x = 0; x < SCREEN_W; x++)
      if (raw_pixel(start, x, y) == white) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_GE(right, 0) << "no title in the strip";
  // Glyph bearings make the ink a few pixels off the surface's centre, no more.
  EXPECT_NEAR((left + right) / 2.0, 100.0, 4.0) << "ink from x " << left << " to " << right;
  SDL_FreeSurface(want);
  SDL_FreeSurface(title);
}

TEST(StartScreen, CaptionIsNorvu) {
  ensure_sdl();
  char *title = nullptr, *icon = nullptr;
  SDL_WM_GetCaption(&title, &icon);
  ASSERT_NE(title, nullptr);
  EXPECT_STREQ(title, "Norvu");
  EXPECT_EQ(icon, nullptr);
}

// Nothing but start_up writes drop_event and the type of repeat_event.
TEST(StartScreen, EventRecordsAreFilled) {
  ensure_sdl();
  EXPECT_EQ(drop_event.type, SDL_USEREVENT);
  EXPECT_EQ(drop_event.user.type, SDL_USEREVENT);
  EXPECT_EQ(drop_event.user.code, EV_DROP);
  EXPECT_EQ(repeat_event.type, SDL_USEREVENT);
  EXPECT_EQ(repeat_event.user.type, SDL_USEREVENT);
}

// The rest of what start_up leaves is changed by playing, so it is seen only when this test
// brings SDL up itself (as ctest runs it, one process per test).
TEST(StartScreen, NoGameNoRepeatAndWrapModeOnAfterStartUp) {
  EXPECT_EQ(wrap_mode_at_load, 1);
  EXPECT_EQ(playing_at_load, 0);
  if (screen != nullptr) GTEST_SKIP() << "start_up ran earlier in this process; run it alone";
  ensure_sdl();
  EXPECT_EQ(repeat_event.user.code, 0);
  EXPECT_EQ(repeat_timer, nullptr);
  EXPECT_EQ(playing, 0);
  EXPECT_EQ(wrap_mode, 1);
}
