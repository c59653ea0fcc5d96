// board_test.cpp -- the fit test against the floor, the right wall, the seam and settled cells.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/state.h"
#include "support/fixture.h"

namespace {

using PieceFits = game_test;

// One placement to try and the well it is tried in. The table fills these members by position, so
// a member added or moved here means changing every row of fit_cases.
struct fit_case {
  const char *name;
  // col and row place the top-left corner of the piece's box. With wrap 1, cells past column 9 go
  // on from column 0: a lying bar at column 7 covers 7, 8, 9 and 0.
  int kind, slot, col, row, wrap;
  // The last string is row 19, so of two strings the first is row 18; an empty list stands for an
  // empty well.
  std::vector<std::string> rows;  // the bottom rows of the well, top one first
  int expected;
};

// Kind 3 slot 0 is a row of three over one cell in the middle; at (3, 18) its cells are
// (3,18) (4,18) (5,18) and (4,19), and the box's lower corners (3,19) and (5,19) are free.
const fit_case fit_cases[] = {
    {"standing bar reaching the floor", 0, 0, 4, 16, 0, {}, 1},
    {"standing bar one row below the floor", 0, 0, 4, 17, 0, {}, 0},
    {"standing bar below the floor, wrap on", 0, 0, 4, 17, 1, {}, 0},
    {"lying bar on the bottom row", 0, 1, 0, 19, 0, {}, 1},
    {"lying bar below the floor", 0, 1, 0, 20, 1, {}, 0},
    {"lying bar at the right wall", 0, 1, 6, 0, 0, {}, 1},
    {"lying bar one past the right wall", 0, 1, 7, 0, 0, {}, 0},
    {"lying bar at column 9 without wrap", 0, 1, 9, 0, 0, {}, 0},
    {"lying bar at column 7 with wrap", 0, 1, 7, 0, 1, {}, 1},
    {"lying bar at column 9 with wrap", 0, 1, 9, 0, 1, {}, 1},
    {"width 1 at column 9 without wrap", 0, 0, 9, 0, 0, {}, 1},
    {"width 3 at column 8 without wrap", 3, 0, 8, 0, 0, {}, 0},
    {"seam: lying bar at 7, column 0 of its row taken", 0, 1, 7, 19, 1, {"#........."}, 0},
    {"seam: lying bar at 7, column 1 of its row taken", 0, 1, 7, 19, 1, {".#........"}, 1},
    {"seam: lying bar at 7, column 0 of the row above taken", 0, 1, 7, 19, 1,
     {"#.........", ".........."}, 1},
    {"seam: lying bar at 9 reaches column 2", 0, 1, 9, 19, 1, {"..#......."}, 0},
    {"seam: width 3 at 9, the cell below at column 0 taken", 3, 0, 9, 18, 1,
     {"..........", "#........."}, 0},
    {"under cell 0", 3, 0, 3, 18, 0, {"...#......", ".........."}, 0},
    {"under cell 1", 3, 0, 3, 18, 0, {"....#.....", ".........."}, 0},
    {"under cell 2", 3, 0, 3, 18, 0, {".....#....", ".........."}, 0},
    {"under cell 3", 3, 0, 3, 18, 0, {"..........", "....#....."}, 0},
    {"both lower corners of the box taken", 3, 0, 3, 18, 0, {"..........", "...#.#...."}, 1},
    {"every cell taken but the piece's four", 3, 0, 3, 18, 0, {"###...####", "####.#####"}, 1},
    {"colour 2 under a cell", 1, 0, 4, 17, 0, {"..........", "..........", ".....2...."}, 0},
    {"colour 5 under a cell", 1, 0, 4, 17, 0, {"..........", "..........", ".....5...."}, 0},
    {"colour 3 beside the piece", 1, 0, 4, 17, 0, {"..........", ".....3....", ".........."}, 1},
};

}  // namespace

// EXPECT rather than ASSERT lets the remaining cases run after one fails, so a single run shows
// every wrong placement.
TEST_F(PieceFits, Table) {
  for (const fit_case &t : fit_cases) {
    set_board(t.rows);
    // The wrap setting reaches piece_fits through this global, not as an argument: the same lying
    // bar at column 7 must give 0 with it off and 1 with it on.
    wrap_mode = t.wrap;
    uint8_t before[sizeof board];
    // Copied after set_board, so that a difference found below can only come from what ran in
    // between.
    memcpy(before, board, sizeof board);
    cur_kind = t.kind, cur_rot = t.slot, cur_col = t.col, cur_row = t.row;  // for board_text
    EXPECT_EQ(piece_fits(t.kind, t.slot, t.col, t.row), t.expected)
        << t.name << ": kind " << t.kind << " slot " << t.slot << " at col " << t.col << " row "
        << t.row << " wrap " << t.wrap << "\n"
        << board_text();
    EXPECT_EQ(memcmp(before, board, sizeof board), 0) << t.name << ": piece_fits changed board";
  }
}
