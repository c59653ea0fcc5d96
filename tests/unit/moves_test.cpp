// moves_test.cpp -- shifts and turns of the falling piece: what is allowed, what is drawn.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/moves.h"
#include "game/state.h"
#include "support/fixture.h"

namespace {

using Moves = game_test;

// These values index op_name, so the two lists must keep the same order.
enum op { L, R, CW, CCW };
const char *op_name[] = {"move_left", "move_right", "rotate_cw", "rotate_ccw"};

// Calls the real move for one op. The moves return nothing that is looked at here, so a refusal
// shows only in the globals and on the screen.
void run(op o) {
  switch (o) {
    case L: move_left(); break;
    case R: move_right(); break;
    case CW: rotate_cw(); break;
    case CCW: rotate_ccw(); break;
  }
}

// One row of the table: a starting well and piece, the moves made in order, and the state expected
// after the last of them. Row and kind have no expected value of their own, because no shift or
// turn may change them.
struct move_case {
  const char *name;
  // Settled cells to start with; an empty list gives an empty well.
  std::vector<std::string> rows;
  int kind, slot, col, row, wrap;
  std::vector<op> ops;
  int col_after, slot_after;
  // Kept apart from the position because an accepted move can end where it began: the square
  // turned clockwise goes from slot 0 to slot 0 and must still be redrawn.
  bool drawn;
};

// Kind 3 slot 0 (a row of three over the middle cell) at (c, r) covers (c..c+2, r), (c+1, r+1).
// Kind 1 slot 0 at (4, 10) covers (4,10) (4,11) (4,12) (5,12); slot 1 adds (5,10) and (6,10),
// slot 3 covers (6,10) (4,11) (5,11) (6,11).
const move_case move_cases[] = {
    {"left inside the well", {}, 3, 0, 5, 5, 0, {L}, 4, 0, true},
    {"left at column 0, wrap off", {}, 1, 0, 0, 5, 0, {L}, 0, 0, false},
    {"width 1 left at column 0, wrap off: the wall clause alone refuses", {}, 0, 0, 0, 5, 0,
     {L}, 0, 0, false},
    {"width 1 left at column 0, wrap on", {}, 0, 0, 0, 5, 1, {L}, 9, 0, true},
    {"width 3 left at column 0, wrap on: to columns 9, 0, 1", {}, 3, 0, 0, 5, 1, {L}, 9, 0, true},
    {"width 3 left at column 0, wrap on, column 9 taken", well({{5, ".........#"}}), 3, 0, 0,
     5, 1, {L}, 0, 0, false},
    {"width 3 right at column 7, wrap off", {}, 3, 0, 7, 5, 0, {R}, 7, 0, false},
    {"width 3 right at column 6, wrap off", {}, 3, 0, 6, 5, 0, {R}, 7, 0, true},
    {"width 1 right at column 9, wrap off: the wall clause alone refuses", {}, 0, 0, 9, 5, 0,
     {R}, 9, 0, false},
    {"width 1 right at column 9, wrap on", {}, 0, 0, 9, 5, 1, {R}, 0, 0, true},
    {"width 3 right at column 8, wrap on: straddles the seam", {}, 3, 0, 8, 5, 1, {R}, 9, 0,
     true},
    {"width 3 right at column 9, wrap on: back in one piece", {}, 3, 0, 9, 5, 1, {R}, 0, 0, true},
    {"right onto one settled cell", well({{17, ".......#.."}}), 3, 0, 4, 17, 0, {R}, 4, 0,
     false},
    {"left onto one settled cell under the foot", well({{18, "....#....."}}), 3, 0, 4, 17,
     0, {L}, 4, 0, false},
    {"right across the seam onto one settled cell", well({{17, ".#........"}}), 3, 0, 8, 17,
     1, {R}, 8, 0, false},
    {"lying bar at row 17 turned clockwise: would need row 20", {}, 0, 1, 2, 17, 0, {CW}, 2, 1,
     false},
    {"lying bar at row 17 turned counter-clockwise", {}, 0, 1, 2, 17, 1, {CCW}, 2, 1, false},
    {"lying bar at row 16 turned: stands on the floor", {}, 0, 1, 2, 16, 0, {CW}, 2, 0, true},
    {"standing bar at column 7 turned clockwise, wrap off", {}, 0, 0, 7, 5, 0, {CW}, 7, 0, false},
    {"standing bar at column 7 turned counter-clockwise, wrap off", {}, 0, 0, 7, 5, 0, {CCW}, 7,
     0, false},
    {"standing bar at column 7 turned, wrap on: lies across the seam", {}, 0, 0, 7, 5, 1, {CW}, 7,
     1, true},
    {"standing bar at column 7 turned, wrap on, column 0 of its row taken",
     well({{5, "#........."}}), 0, 0, 7, 5, 1, {CCW}, 7, 0, false},
    {"lying bar across the seam turned to stand at column 7", {}, 0, 1, 7, 5, 1, {CW}, 7, 0,
     true},
    {"square turned clockwise: redrawn in slot 0", {}, 4, 0, 4, 5, 0, {CW}, 4, 0, true},
    {"square turned counter-clockwise: redrawn in slot 0", {}, 4, 0, 4, 5, 0, {CCW}, 4, 0, true},
    {"turn onto one settled cell", well({{10, ".....#...."}}), 1, 0, 4, 10, 0, {CW}, 4, 0,
     false},
    {"the other turn beside that cell", well({{10, ".....#...."}}), 1, 0, 4, 10, 0, {CCW}, 4,
     3, true},
    {"clockwise then counter-clockwise", {}, 2, 0, 4, 5, 0, {CW, CCW}, 4, 0, true},
    {"four clockwise turns", {}, 1, 0, 4, 5, 0, {CW, CW, CW, CW}, 4, 0, true},
};

// Joins the names for failure messages, so {CW, CCW} gives "rotate_cw, rotate_ccw". The separator
// is left out while the result is still empty.
std::string ops_text(const std::vector<op> &ops) {
  std::string out;
  for (op o : ops) out += std::string(out.empty() ? "" : ", ") + op_name[o];
  return out;
}

}  // namespace

// Plays every case from a fresh fixture game, then compares the piece's globals, the settled cells
// and the screen with what the case expects.
TEST_F(Moves, Table) {
  for (const move_case &t : move_cases) {
    SCOPED_TRACE(t.name);
    start_fixture_game(t.rows, t.kind, t.slot, t.col, t.row, t.wrap);
    // Taken before the moves, since the failure text shows the well both as it was and as it is
    // now.
    std::string start = board_text();
    // Shifts and turns must leave the settled cells alone even when accepted, so the whole array
    // is compared byte for byte afterwards.
    uint8_t board_before[sizeof board];
    memcpy(board_before, board, sizeof board);
    // A marker at the corner of the box where the piece should end up: every redraw repaints
    // that cell, so it survives exactly when nothing was drawn.
    fill_rect(screen, t.col_after * CELL_SIZE, t.row * CELL_SIZE, CELL_SIZE, CELL_SIZE, MARKER);
    // Copied after the marker is painted, so a refused move has to leave the marker in place as
    // well.
    surface_ptr before = copy_of(screen);

    // Nothing is checked between moves; a case with several ops is judged by its final state only.
    for (op o : t.ops) run(o);

    std::string what = "after " + ops_text(t.ops) + " from\n" + start + "now\n" + board_text();
    EXPECT_EQ(cur_col, t.col_after) << what;
    EXPECT_EQ(cur_rot, t.slot_after) << what;
    EXPECT_EQ(cur_row, t.row) << what;
    EXPECT_EQ(cur_kind, t.kind) << what;
    EXPECT_EQ(memcmp(board_before, board, sizeof board), 0) << "board changed " << what;
    if (t.drawn) {
      EXPECT_EQ(well_difference(), "") << "the well on screen is not board_image with the piece "
                                       << what;
    } else {
      // Compares the full screen, not just the well, so a stray draw anywhere counts against a
      // refusal.
      EXPECT_EQ(pixel_difference(screen, before.get(), 0, 0, SCREEN_W, SCREEN_H), "")
          << "a refused move drew " << what;
    }
  }
}

// Follows cur_rot alone: first the kinds with four distinct slots, then those with two, where
// either turn leads to the other slot.
TEST_F(Moves, TurnsCycleThroughTheShapeSlots) {
  // Column 3, row 5 of an empty well leaves room for every shape.
  for (int kind : {1, 2, 3}) {
    SCOPED_TRACE(testing::Message() << "kind " << kind);
    start_fixture_game({}, kind, 0, 3, 5, 0);
    for (int i = 1; i <= 4; i++) {
      rotate_cw();
      // Four turns from slot 0 should give 1, 2, 3 and then 0 again.
      EXPECT_EQ(cur_rot, i % 4) << "clockwise turn " << i;
    }
    for (int slot = 0; slot < 4; slot++) {
      // Set directly rather than reached by turning, so each slot is tried even if an earlier turn
      // went wrong.
      cur_rot = slot;
      rotate_cw();
      rotate_ccw();
      EXPECT_EQ(cur_rot, slot) << "clockwise then counter-clockwise from slot " << slot;
      // Starts from the slot the first pair should have restored. From slot 0 this goes to 3 and
      // back to 0, covering the wrap below zero.
      rotate_ccw();
      rotate_cw();
      EXPECT_EQ(cur_rot, slot) << "counter-clockwise then clockwise from slot " << slot;
    }
  }
  for (int kind : {0, 5, 6}) {
    for (int slot : {0, 1}) {
      for (op o : {CW, CCW}) {
        // Restarted for each op, so both directions are tried from the same slot.
        start_fixture_game({}, kind, slot, 3, 5, 0);
        run(o);
        // 1 - slot swaps 0 and 1, and the same answer is expected for both directions.
        EXPECT_EQ(cur_rot, 1 - slot) << "kind " << kind << " slot " << slot << " " << op_name[o];
      }
    }
  }
}
