// drop_test.cpp -- the drop cycle: a step down, the lock, row removal, speed-ups, the next
// piece, game over and the hard drop, on boards drawn from text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/drop.h"
#include "game/pieces.h"
#include "game/state.h"
#include "gfx/status.h"
#include "support/fixture.h"
#include "sys/timers.h"

namespace {

using Drop = game_test;
using rows_t = std::vector<std::string>;

// Compares the board with the expected rows, printing both side by side. A '#' in the
// expected rows is colour 1, as the fixture reads it.
void expect_board(rows_t expected, const std::string &what) {
  for (auto &row : expected) std::replace(row.begin(), row.end(), '#', '1');
  rows_t actual = board_rows();
  if (actual == expected) return;
  std::string out;
  for (int r = 0; r < BOARD_ROWS; r++)
    out += "  " + actual[r] + (actual[r] == expected[r] ? "    " : "  ! ") + expected[r] + "\n";
  ADD_FAILURE() << what << ": board (left) differs from expected (right)\n" << out;
}

int count_colour(SDL_Surface *s, int x, int y, int w, int h, rgb c) {
  int n = 0;
  for (int j = y; j < y + h; j++)
    for (int i = x; i < x + w; i++) n += pixel_at(s, i, j) == c;
  return n;
}

// The falling piece as kind, slot and column, for comparing with what a seed must bring.
struct piece_at {
  int kind, rot, col;
  bool operator==(const piece_at &) const = default;
};
piece_at falling() { return {cur_kind, cur_rot, cur_col}; }
std::ostream &operator<<(std::ostream &out, const piece_at &p) {
  return out << "kind " << p.kind << " slot " << p.rot << " at column " << p.col;
}

}  // namespace

TEST_F(Drop, StepDownChangesOnlyTheRow) {
  start_fixture_game(well({{17, "#........."}, {18, "##.3......"}, {19, "#####.####"}}), 2, 1, 3,
                     4, 1);
  lines = 7;
  drop_interval.store(361);
  start_repeat();
  SDL_TimerID repeat = repeat_timer;
  rows_t board_before = board_rows();
  SDL_Surface *layer = settled_layer, *image = board_image;
  surface_ptr layer_before = copy_of(settled_layer), image_before = copy_of(board_image);
  surface_ptr screen_before = copy_of(screen);
  // A marker far from the piece: a step down repaints only around the piece.
  fill_rect(screen, 180, 0, CELL_SIZE, CELL_SIZE, MARKER);

  drop_step();

  EXPECT_EQ(cur_row, 5) << board_text();
  EXPECT_EQ(cur_col, 3);
  EXPECT_EQ(cur_rot, 1);
  EXPECT_EQ(cur_kind, 2);
  EXPECT_EQ(playing, 1);
  expect_board(board_before, "after a step down");
  EXPECT_EQ(settled_layer, layer);
  EXPECT_EQ(board_image, image);
  EXPECT_EQ(pixel_difference(settled_layer, layer_before.get(), 0, 0, WELL_W, WELL_H), "")
      << "settled_layer changed";
  EXPECT_EQ(pixel_difference(board_image, image_before.get(), 0, 0, WELL_W, WELL_H), "")
      << "board_image changed";
  EXPECT_EQ(lines, 7);
  EXPECT_EQ(drop_interval.load(), 361);
  EXPECT_EQ(repeat_timer, repeat) << "a step down must not stop the repeat";
  EXPECT_EQ(strip_difference(screen_before.get()), "") << "a step down repainted the strip";
  EXPECT_EQ(count_colour(screen, 180, 0, CELL_SIZE, CELL_SIZE, MARKER), CELL_SIZE * CELL_SIZE)
      << "a step down repainted the whole well";
  SDL_Surface *expected = expected_well();
  fill_rect(expected, 180, 0, CELL_SIZE, CELL_SIZE, MARKER);
  EXPECT_EQ(pixel_difference(screen, expected, 0, 0, WELL_W, WELL_H), "") << board_text();
  SDL_FreeSurface(expected);
}

TEST_F(Drop, LockWithoutClearing) {
  const unsigned seed = 11;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  // Kind 3 (colour 2) at (3, 17) rests on the cell at (4, 19).
  start_fixture_game(well({{19, "#...#....#"}}), 3, 0, 3, 17, 0);
  lines = 3;
  drop_interval.store(425);
  start_repeat();
  fill_rect(screen, 0, 428, SCREEN_W, 22, MARKER);
  surface_ptr before = copy_of(screen);
  srand(seed);

  drop_step();

  expect_board(well({{17, "...222...."}, {18, "....2....."}, {19, "#...#....#"}}), "after the lock");
  EXPECT_EQ(lines, 3);
  EXPECT_EQ(drop_interval.load(), 425);
  EXPECT_EQ(repeat_timer, nullptr) << "a lock stops the repeat timer";
  EXPECT_EQ(playing, 1);
  EXPECT_EQ(count_colour(screen, 0, 428, SCREEN_W, 22, MARKER), 0) << "panel not repainted";
  EXPECT_EQ(pixel_difference(screen, before.get(), 0, WELL_H, SCREEN_W, 28), "")
      << "title rows touched";
  // The panel shows what draw_status paints for the unchanged count.
  surface_ptr locked = copy_of(screen);
  draw_status(lines, level_for(lines));
  EXPECT_EQ(pixel_difference(locked.get(), screen, 0, 428, SCREEN_W, 22), "")
      << "panel not drawn for 3 lines";
  // Seed 11: glibc's first rand() is 1989311423, which brings kind 1 in slot 3.
  EXPECT_EQ(falling(), (piece_at{1, 3, 4}));
  EXPECT_EQ(cur_row, 0);
  EXPECT_EQ(well_difference(), "") << "new piece not shown over board_image\n" << board_text();
  expect_layer_invariants();
}

namespace {

struct clear_case {
  const char *name;
  rows_t before;
  int kind, slot, col, row, wrap;
  rows_t after;
  int removed;
};

const clear_case clear_cases[] = {
    {"piece locked at row 0 completes row 0",
     well({{0, "342153...."}, {1, ".........#"}, {18, "3........."}, {19, "4.4.4.4.4."}}), 0, 1, 6,
     0, 0, well({{1, ".........#"}, {18, "3........."}, {19, "4.4.4.4.4."}}), 1},
    {"bottom row removed: every row above moves down, row 0 too",
     well({{0, "5........."}, {17, "2........."}, {18, "33........"}, {19, "1234.54321"}}), 0, 0,
     4, 16, 0, well({{1, "5........."}, {17, "....1....."}, {18, "2...1....."},
                     {19, "33..1....."}}), 1},
    {"row 18 removed, row 19 stays",
     well({{17, "...3......"}, {18, "111....111"}, {19, "2.2.2.2.2."}}), 0, 1, 3, 18, 0,
     well({{18, "...3......"}, {19, "2.2.2.2.2."}}), 1},
    {"rows missing only their first or their last cell stay",
     well({{18, ".2222.2222"}, {19, "33333.333."}}), 0, 0, 5, 16, 0,
     well({{16, ".....1...."}, {17, ".....1...."}, {18, ".222212222"}, {19, "333331333."}}), 0},
    {"rows 17 and 19 full, row 18 not",
     well({{14, ".5........"}, {15, "..3......."}, {16, "4........."}, {17, "1234.51234"},
           {18, "21.3.45123"}, {19, "5432.15432"}}),
     0, 0, 4, 16, 0,
     well({{16, ".5........"}, {17, "..3......."}, {18, "4...1....."}, {19, "21.3145123"}}), 2},
    {"standing bar completes four rows",
     well({{14, "1........."}, {15, "..2.....3."}, {16, "1111.11111"}, {17, "2222.22222"},
           {18, "3333.33333"}, {19, "4444.44444"}}),
     0, 0, 4, 16, 0, well({{18, "1........."}, {19, "..2.....3."}}), 4},
    {"lying bar across the seam completes the bottom row",
     well({{18, ".5......4."}, {19, "..234523.."}}), 0, 1, 8, 19, 1,
     well({{19, ".5......4."}}), 1},
};

}  // namespace

TEST_F(Drop, RowsRemoved) {
  const unsigned seed = 5;
  for (const clear_case &t : clear_cases) {
    SCOPED_TRACE(testing::Message() << t.name << ", seed " << seed);
    start_fixture_game(t.before, t.kind, t.slot, t.col, t.row, t.wrap);
    lines = 0;
    std::string start = board_text();
    srand(seed);
    drop_step();
    expect_board(t.after, std::string(t.name) + "\nfrom\n" + start);
    EXPECT_EQ(lines, t.removed);
    EXPECT_EQ(drop_interval.load(), 500);
    ASSERT_EQ(playing, 1) << "the next piece should fit\n" << board_text();
    EXPECT_EQ(cur_row, 0);
    // A replaced layer keeps black transparent, or board_image would hide the background.
    EXPECT_TRUE(settled_layer->flags & SDL_SRCCOLORKEY) << "settled_layer lost its colour key";
    EXPECT_EQ(settled_layer->format->colorkey, 0u);
    expect_layer_invariants();
    EXPECT_EQ(well_difference(), "") << board_text();
  }
}

TEST_F(Drop, AtMostOneSpeedUpPerLock) {
  const rows_t four_rows = well({{16, "1111.11111"}, {17, "2222.22222"}, {18, "3333.33333"},
                                 {19, "4444.44444"}});
  struct { int lines, interval, lines_after, interval_after; } table[] = {
      {0, 500, 4, 500},   {6, 500, 10, 425}, {8, 500, 12, 425},
      {10, 425, 14, 425}, {19, 425, 23, 361}, {297, 1, 301, 0},
  };
  for (auto t : table) {
    SCOPED_TRACE(testing::Message() << "from " << t.lines << " lines at " << t.interval << " ms");
    start_fixture_game(four_rows, 0, 0, 4, 16, 0);
    lines = t.lines;
    drop_interval.store(t.interval);
    srand(3);
    drop_step();
    EXPECT_EQ(lines, t.lines_after);
    EXPECT_EQ(drop_interval.load(), t.interval_after);
    expect_layer_invariants();
  }
}

TEST_F(Drop, PeriodFromStartToZero) {
  // Each step is times 0.85, truncated: the third gives 306, not 307.
  const int32_t periods[] = {500, 425, 361, 306, 260, 221, 187, 158, 134, 113, 96,
                             81,  68,  57,  48,  40,  34,  28,  23,  19,  16,  13,
                             11,  9,   7,   5,   4,   3,   2,   1,   0};
  for (size_t i = 1; i < std::size(periods); i++)
    EXPECT_EQ(faster_interval(periods[i - 1]), periods[i]) << "speed-up " << i;
  EXPECT_EQ(faster_interval(0), 0) << "a period of 0 stays 0";
}

TEST_F(Drop, WrappedLockStampedInTwoPieces) {
  const unsigned seed = 9;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  // Kind 3 slot 0 at column 8 of the bottom rows: (8,18) (9,18) (0,18) and (9,19).
  start_fixture_game({}, 3, 0, 8, 18, 1);
  srand(seed);
  drop_step();
  expect_board(well({{18, "2.......22"}, {19, ".........2"}}), "after the lock across the seam");
  ASSERT_EQ(playing, 1);
  SDL_Surface *sprite = piece_sprites[3][0];
  ASSERT_EQ(sprite->w, 60);
  int wrong = 0, first_x = -1, first_y = -1;
  for (int y = 0; y < sprite->h; y++) {
    for (int x = 0; x < sprite->w; x++) {
      int lx = (160 + x) % WELL_W;
      if (!(pixel_at(settled_layer, lx, 360 + y) == pixel_at(sprite, x, y))) {
        if (wrong++ == 0) first_x = lx, first_y = 360 + y;
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "the sprite is not at x 160-199 and 0-19 of the layer; first wrong "
                         "pixel at ("
                      << first_x << ", " << first_y << ")";
  EXPECT_EQ(count_colour(settled_layer, 20, 360, 140, 40, {0, 0, 0}), 140 * 40)
      << "the layer is inked between x 20 and 159";
  expect_layer_invariants();
}

TEST_F(Drop, NextPieceRule) {
  struct { int locked_rot; uint32_t n; int kind, rot, col; } table[] = {
      {0, 0, 0, 0, 5},  // kind 0 keeps the locked rotation
      {1, 0, 0, 1, 3},
      {2, 0, 0, 0, 5},  // slot 2 of the bar is the standing bar
      {3, 0, 0, 1, 3},  // slot 3 is the lying bar
      {0, 13, 6, 1, 4},  // 13 = 7 + 6, rotation one further
      {1, 13, 6, 0, 4},  // slot 2 of kind 6 is slot 0, width 3
      {2, 13, 6, 1, 4},  // slot 3 of kind 6 is slot 1, width 2
      {3, 13, 6, 0, 4},
      {3, 4, 4, 0, 4},   // the square always starts in slot 0
      {2, 8, 1, 2, 4},
      // 2147483647 = 7 * 306783378 + 1; 3 + 2147483647 = 2147483650, which is 2 mod 4 in
      // unsigned 32-bit arithmetic (and past the largest signed 32-bit value).
      {3, 2147483647u, 1, 2, 4},
      // 2147483646 is 0 mod 7; 1 + 2147483646 = 2147483647 is 3 mod 4: the lying bar.
      {1, 2147483646u, 0, 1, 3},
  };
  for (auto t : table) {
    cur_kind = 2;
    cur_rot = t.locked_rot;
    cur_col = 7;
    cur_row = 12;
    choose_next_piece(t.n);
    SCOPED_TRACE(testing::Message() << "n " << t.n << " after slot " << t.locked_rot);
    EXPECT_EQ(cur_kind, t.kind);
    EXPECT_EQ(cur_rot, t.rot);
    EXPECT_EQ(cur_col, t.col);
    EXPECT_EQ(cur_row, 0);
  }
}

namespace {

// Row 0 taken at columns 4 to 6: no new piece fits, whatever kind and slot it has.
const rows_t blocked_spawn = well({{0, "....352..."}, {19, "#........."}});
const rows_t blocked_after = well({{0, "....352..."}, {18, ".......22."}, {19, "1......22."}});

}  // namespace

TEST_F(Drop, GameOver) {
  const unsigned seed = 21;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  start_fixture_game(blocked_spawn, 4, 0, 7, 18, 1);
  lines = 23;
  drop_interval.store(361);
  // A real gravity timer with a period that never ends during the test.
  gravity_timer = SDL_AddTimer(1000000, gravity_tick, nullptr);
  ASSERT_NE(gravity_timer, nullptr);
  start_repeat();
  fill_rect(screen, 0, 428, SCREEN_W, 22, MARKER);
  srand(seed);

  drop_step();

  EXPECT_EQ(playing, 0);
  EXPECT_EQ(settled_layer, nullptr);
  EXPECT_EQ(board_image, nullptr);
  EXPECT_EQ(repeat_timer, nullptr);
  EXPECT_FALSE(SDL_RemoveTimer(gravity_timer)) << "the gravity timer still ran";
  EXPECT_EQ(lines, 23);
  EXPECT_EQ(drop_interval.load(), 361);
  expect_board(blocked_after, "at game over");
  EXPECT_EQ(cur_row, 0);
  // Seed 21: glibc's first rand() is 1086411056, which brings kind 3 in slot 0.
  EXPECT_EQ(falling(), (piece_at{3, 0, 4}));
  EXPECT_EQ(piece_fits(cur_kind, cur_rot, cur_col, 0), 0) << board_text();
  EXPECT_EQ(count_colour(screen, 0, 428, SCREEN_W, 22, MARKER), 0) << "final panel not drawn";

  // The last picture: the settled blocks with the piece that did not fit over them. The same
  // board and piece shown by the fixture is what the screen must hold.
  surface_ptr last = copy_of(screen);
  int kind = cur_kind, rot = cur_rot, col = cur_col;
  start_fixture_game(blocked_after, kind, rot, col, 0, 1);
  EXPECT_EQ(pixel_difference(last.get(), screen, 0, 0, WELL_W, WELL_H), "")
      << "the last picture is not the stack with kind " << kind << " slot " << rot
      << " over it\n" << board_text();
}

// A hard drop moves the piece down until it locks, once, and brings the next piece to the top;
// each case names the seed whose first rand() brings that piece.
TEST_F(Drop, HardDropGoesDownUntilItLocksOnce) {
  struct hard_drop_case {
    const char *name;
    rows_t board;
    int kind, rot, col, row;
    unsigned seed;
    rows_t after;
    piece_at next;
  } cases[] = {
      {"the standing bar from the top goes to the floor", well({{19, "...3......"}}), 0, 0, 0, 0,
       2, well({{16, "1........."}, {17, "1........."}, {18, "1........."}, {19, "1..3......"}}),
       // Seed 2: glibc's first rand() is 1505335290, which brings the square.
       {4, 0, 4}},
      // The square at (0, 0) rests on the cell at (1, 2): the lock is the only step, and the
      // next piece stays at the top.
      {"the square resting on a cell locks where it is", well({{2, ".4........"}}), 4, 0, 0, 0, 4,
       well({{0, "22........"}, {1, "22........"}, {2, ".4........"}}),
       // Seed 4: glibc's first rand() is 1968078301, which brings the lying bar.
       {0, 1, 3}},
  };
  for (const hard_drop_case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << ", seed " << c.seed);
    start_fixture_game(c.board, c.kind, c.rot, c.col, c.row, 0);
    srand(c.seed);
    hard_drop();
    expect_board(c.after, "after the hard drop");
    EXPECT_EQ(playing, 1);
    EXPECT_EQ(cur_row, 0);
    EXPECT_EQ(falling(), c.next);
    EXPECT_EQ(well_difference(), "") << board_text();
    expect_layer_invariants();
    end_fixture_game();
  }
}

TEST_F(Drop, HardDropStopsAfterTheLockThatEndsTheGame) {
  start_fixture_game(blocked_spawn, 4, 0, 7, 16, 1);
  srand(21);
  hard_drop();
  EXPECT_EQ(playing, 0);
  expect_board(blocked_after, "after the hard drop that ended the game");
  EXPECT_EQ(cur_row, 0);
  EXPECT_EQ(settled_layer, nullptr);
  EXPECT_EQ(board_image, nullptr);
}
