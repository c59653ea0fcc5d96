// new_game_test.cpp -- the first piece of a game, and the state a new game starts from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/drop.h"
#include "game/new_game.h"
#include "game/pieces.h"
#include "game/state.h"
#include "support/fixture.h"

using NewGame = game_test;

TEST_F(NewGame, FirstPieceTable) {
  struct { uint32_t r; int kind, rot, col; } table[] = {
      {0, 0, 0, 5},  // the standing bar
      {1, 5, 1, 4},  // 42719 = 7 * 6102 + 5
      {2, 3, 2, 4},  // 85438 = 7 * 12205 + 3
      {3, 1, 3, 4},  // 128157 = 7 * 18308 + 1
      {7, 0, 1, 3},  // slot 3 of the bar is the lying bar
      // 1000000 * 42719 = 42719000000 does not fit in 32 bits; less 9 * 2^32 = 38654705664 it
      // is 4064294336 = 7 * 580613476 + 4: the square. (The exact product is 5 mod 7, and read
      // as a signed 32-bit number the wrapped one is -230672960, which is 0 mod 7.)
      {1000000, 4, 0, 4},
      // 2147483647 * 42719 wraps to 2^31 - 42719 = 2147440929 = 7 * 306777275 + 4; slot 3 of the
      // square is slot 0.
      {2147483647u, 4, 0, 4},
  };
  for (auto t : table) {
    cur_row = 9;
    choose_first_piece(t.r);
    SCOPED_TRACE(testing::Message() << "r " << t.r);
    EXPECT_EQ(cur_kind, t.kind);
    EXPECT_EQ(cur_rot, t.rot);
    EXPECT_EQ(cur_col, t.col);
    EXPECT_EQ(cur_row, 0);
  }
}

namespace {

// What every new game must hold right after new_game returns.
void expect_fresh_game(int wrap) {
  for (int c = 0; c < BOARD_COLS; c++)
    for (int r = 0; r < BOARD_ROWS; r++)
      EXPECT_EQ(board_at(c, r), 0) << "col " << c << " row " << r << " not cleared";
  ASSERT_NE(board_image, nullptr);
  ASSERT_NE(settled_layer, nullptr);
  for (SDL_Surface *s : {board_image, settled_layer}) {
    EXPECT_EQ(s->w, WELL_W);
    EXPECT_EQ(s->h, WELL_H);
    EXPECT_EQ(s->format->BitsPerPixel, 16);
  }
  EXPECT_TRUE(settled_layer->flags & SDL_SRCCOLORKEY) << "settled_layer has no colour key";
  EXPECT_EQ(settled_layer->format->colorkey, 0u);
  std::vector<Uint32> layer = snapshot(settled_layer);
  EXPECT_EQ(std::count(layer.begin(), layer.end(), 0u), static_cast<long>(layer.size()))
      << "settled_layer is not empty";
  // The background in the layers' 16-bit format, as a blit onto them makes it.
  SDL_Surface *plain = SDL_CreateRGBSurface(SDL_SWSURFACE, WELL_W, WELL_H, 16, 0, 0, 0, 0);
  SDL_UpperBlit(background, nullptr, plain, nullptr);
  EXPECT_EQ(pixel_difference(board_image, plain, 0, 0, WELL_W, WELL_H), "")
      << "board_image is not the background";
  SDL_FreeSurface(plain);
  EXPECT_EQ(well_difference(), "")
      << "the well on screen is not the background with the first piece\n" << board_text();

  EXPECT_EQ(drop_interval.load(), 500);
  EXPECT_EQ(lines, 0);
  EXPECT_EQ(playing, 1);
  EXPECT_NE(gravity_timer, nullptr) << "no gravity timer";
  EXPECT_EQ(wrap_mode, wrap) << "new_game changed wrap_mode";
}

}  // namespace

TEST_F(NewGame, StartsFromAClearWell) {
  for (int wrap : {1, 0}) {
    const unsigned seed = 17;
    SCOPED_TRACE(testing::Message() << "wrap " << wrap << ", seed " << seed);
    reset_game_state();
    set_board({"#########.", "..3......."});  // leftovers new_game must clear
    wrap_mode = wrap;
    fill_rect(screen, 0, 0, SCREEN_W, SCREEN_H, MARKER);  // the well must be wiped, the strip kept
    surface_ptr before = copy_of(screen);
    srand(seed);
    choose_first_piece(static_cast<uint32_t>(rand()));
    int kind = cur_kind, rot = cur_rot, col = cur_col;
    srand(seed);
    new_game();
    // The first piece is made from one rand() value.
    EXPECT_EQ(cur_kind, kind);
    EXPECT_EQ(cur_rot, rot);
    EXPECT_EQ(cur_col, col);
    EXPECT_EQ(cur_row, 0);
    expect_fresh_game(wrap);
    EXPECT_EQ(strip_difference(before.get()), "") << "new_game touched the strip below the well";
  }
}

TEST_F(NewGame, AfterGameOverStartsAfresh) {
  const unsigned seed = 21;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  start_game_one_lock_from_its_end(0, seed);
  lines = 37;
  drop_interval.store(306);
  drop_step();
  ASSERT_EQ(playing, 0) << board_text();
  surface_ptr final_picture = copy_of(screen);

  srand(seed);
  new_game();
  expect_fresh_game(0);
  EXPECT_EQ(strip_difference(final_picture.get()), "")
      << "the previous game's final panel must stay until the first lock";
}
