// layers_test.cpp -- the seam rule, the erase window and the two repaints of the falling piece,
// read back from the real surfaces under the dummy video driver.
#include <SDL.h>

#include <sstream>
#include <string>
#include <vector>

#include "game/moves.h"
#include "game/pieces.h"
#include "game/state.h"
#include "gfx/layers.h"
#include "support/fixture.h"

namespace {

using SeamRule = game_test;
using RedrawPiece = game_test;
using ShowNewPiece = game_test;

// Settled cells in several rows and both edge columns, so board_image is more than background.
const std::vector<std::string> stack = {
    "4........1",  // row 12
    "..........",
    "..2.......",
    "..........",
    "........3.",
    "..........",
    "5.........",
    "...1..2...",  // row 19
};

std::string rect_text(const SDL_Rect &r) {
  std::ostringstream out;
  out << "x " << r.x << " y " << r.y << " w " << r.w << " h " << r.h;
  return out.str();
}

// Checks that sprite was drawn onto target with its corner at (x0, y0) by the seam rule: each
// opaque sprite pixel at x0 + sx, or at x0 + sx - 200 past the right edge, in the same row; every
// other pixel equal to under (the target's content before the drawing). Returns the first fault.
std::string seam_difference(SDL_Surface *target, SDL_Surface *under, SDL_Surface *sprite, int x0,
                            int y0) {
  std::vector<int> covered(static_cast<size_t>(target->w * target->h), 0);
  std::ostringstream out;
  for (int sy = 0; sy < sprite->h; sy++) {
    for (int sx = 0; sx < sprite->w; sx++) {
      if (raw_pixel(sprite, sx, sy) == 0) continue;
      int x = (x0 + sx) % WELL_W, y = y0 + sy;
      covered[static_cast<size_t>(y * target->w + x)] = 1;
      if (!(pixel_at(target, x, y) == pixel_at(sprite, sx, sy))) {
        out << "sprite pixel (" << sx << ", " << sy << ") not at (" << x << ", " << y << ")";
        return out.str();
      }
    }
  }
  for (int y = 0; y < WELL_H; y++) {
    for (int x = 0; x < WELL_W; x++) {
      if (covered[static_cast<size_t>(y * target->w + x)]) continue;
      if (!(pixel_at(target, x, y) == pixel_at(under, x, y))) {
        out << "(" << x << ", " << y << ") drawn, but no sprite pixel belongs there";
        return out.str();
      }
    }
  }
  return "";
}

}  // namespace

// Pieces reaching past column 9 in wrap mode: the part past the right edge shows from x 0.
TEST_F(SeamRule, PartPastTheRightEdgeIsDrawnFromTheLeftEdgeInTheSameRows) {
  struct seam_case {
    const char *what;
    int kind, slot, col, row;
  } cases[] = {
      {"width 3 at column 9: 20 columns at x 180, 40 at x 0", 3, 0, 9, 5},
      {"lying bar at column 8: 40 columns at x 160, 40 at x 0", 0, 1, 8, 10},
      {"lying bar at column 9: 20 at x 180, 60 at x 0", 0, 1, 9, 19},
      {"lying bar at column 7: 60 at x 140, 20 at x 0", 0, 1, 7, 0},
      {"square at column 9", 4, 0, 9, 18},
      {"width 3 at column 8, on the floor", 6, 0, 8, 18},
  };
  for (const seam_case &c : cases) {
    SCOPED_TRACE(c.what);
    SDL_Surface *sprite = piece_sprites[c.kind][c.slot];
    // On screen, through show_new_piece, over a stack of settled blocks.
    start_fixture_game(stack, c.kind, c.slot, c.col, c.row, 1);
    EXPECT_EQ(seam_difference(screen, board_image, sprite, c.col * CELL_SIZE, c.row * CELL_SIZE),
              "")
        << board_text();
    // Into a game layer, as the lock stamps a piece: nothing else is drawn there.
    SDL_Surface *layer = make_layer();
    SDL_Surface *empty = make_layer();
    SDL_SetColorKey(layer, SDL_SRCCOLORKEY, 0);
    SDL_Rect at = {static_cast<Sint16>(c.col * CELL_SIZE), static_cast<Sint16>(c.row * CELL_SIZE),
                   0, 0};
    blit_sprite_wrapped(sprite, layer, &at);
    EXPECT_EQ(seam_difference(layer, empty, sprite, c.col * CELL_SIZE, c.row * CELL_SIZE), "");
    SDL_FreeSurface(layer);
    SDL_FreeSurface(empty);
  }
}

// With wrap mode off every shape at its rightmost column ends at x 199: one blit, nothing at
// the left edge.
TEST_F(SeamRule, WrapOffRightmostShapesAreDrawnWholeInOneBlit) {
  for (int k = 0; k < PIECE_KINDS; k++) {
    for (int s = 0; s < ROTATIONS; s++) {
      const piece_shape &shape = piece_shapes[k][s];
      if (shape.width == 0) continue;
      int col = BOARD_COLS - shape.width, row = BOARD_ROWS - shape.height;
      SCOPED_TRACE("kind " + std::to_string(k) + " slot " + std::to_string(s) + " at column " +
                   std::to_string(col));
      SDL_Surface *sprite = piece_sprites[k][s];

      // Stepped there from one column to the left, so redraw_piece draws it.
      start_fixture_game({}, k, s, col - 1, row, 0);
      move_right();
      ASSERT_EQ(cur_col, col) << board_text();
      EXPECT_EQ(pixel_difference(screen, board_image, 0, 0, col * CELL_SIZE, WELL_H), "")
          << "left of the piece\n"
          << board_text();
      EXPECT_EQ(well_difference(), "") << board_text();
      // A further step right is refused and draws nothing.
      surface_ptr before = copy_of(screen);
      move_right();
      EXPECT_EQ(cur_col, col);
      EXPECT_EQ(pixel_difference(screen, before.get(), 0, 0, SCREEN_W, SCREEN_H), "")
          << "a refused step changed the screen";

      // The seam rule itself: the first blit draws the whole sprite; blit_src is not touched.
      blit_src = {-7, -7, 7, 7};
      SDL_Rect at = {static_cast<Sint16>(col * CELL_SIZE), static_cast<Sint16>(row * CELL_SIZE),
                     0, 0};
      blit_sprite_wrapped(sprite, screen, &at);
      EXPECT_EQ(at.w, sprite->w);
      EXPECT_EQ(at.x, col * CELL_SIZE) << "second blit moved dest to the left edge";
      EXPECT_EQ(rect_text(blit_src), "x -7 y -7 w 7 h 7") << "second blit happened";
    }
  }
}

// redraw_piece's window for the piece's new state, whatever the move that led there.
TEST_F(RedrawPiece, WindowTakesInThePreviousImageAndNothingElse) {
  enum from { DROP, LEFT, RIGHT };  // the move that brought the piece to (col, row)
  struct window_case {
    int kind, slot, col, row;
    from by;
    SDL_Rect window;  // in well pixels = screen pixels (board_origin 0, 0)
  } cases[] = {
      // cur_col 0, any width: the whole width.
      {0, 0, 0, 5, LEFT, {0, 80, 200, 120}},
      {0, 1, 0, 5, RIGHT, {0, 80, 200, 120}},  // from column 9 across the seam
      {3, 0, 0, 0, LEFT, {0, 0, 200, 120}},
      // cur_col 1 to 4: from the column to its left, six columns wide.
      {4, 0, 1, 0, RIGHT, {0, 0, 120, 120}},  // col 1, w 2, row 0: columns 0-5, rows 0-5
      {1, 0, 2, 14, DROP, {20, 260, 120, 120}},
      {3, 0, 3, 1, LEFT, {40, 0, 120, 120}},
      {0, 1, 4, 10, LEFT, {60, 180, 120, 120}},  // w 4: box ends at column 7
      // cur_col 5, w 1 to 3: columns 4-9.
      {0, 0, 5, 3, DROP, {80, 40, 120, 120}},
      {4, 0, 5, 1, RIGHT, {80, 0, 120, 120}},
      {3, 0, 5, 15, DROP, {80, 280, 120, 120}},
      // cur_col 6, w 1 or 2: columns 5-9.
      {4, 0, 6, 10, DROP, {100, 180, 100, 120}},
      {0, 0, 6, 16, RIGHT, {100, 300, 100, 100}},
      // cur_col 7, w 1: columns 6-9.
      {0, 0, 7, 16, DROP, {120, 300, 80, 100}},
      // cur_col + w >= 9: the whole width.
      {3, 0, 6, 10, DROP, {0, 180, 200, 120}},
      {0, 1, 5, 2, LEFT, {0, 20, 200, 120}},
      {4, 0, 7, 5, RIGHT, {0, 80, 200, 120}},
      {0, 0, 8, 16, RIGHT, {0, 300, 200, 100}},
      {0, 0, 9, 0, LEFT, {0, 0, 200, 120}},  // from column 0 across the seam
      {3, 0, 9, 18, DROP, {0, 340, 200, 60}},
      {0, 1, 8, 19, DROP, {0, 360, 200, 40}},  // the lying bar on the floor, across the seam
      // rows 15 to 19: cut at row 19.
      {4, 0, 3, 17, DROP, {40, 320, 120, 80}},
      {0, 1, 1, 19, RIGHT, {0, 360, 120, 40}},
  };
  for (const window_case &c : cases) {
    int prev_col = c.col, prev_row = c.row;
    if (c.by == DROP) prev_row = c.row - 1;
    if (c.by == LEFT) prev_col = (c.col + 1) % BOARD_COLS;
    if (c.by == RIGHT) prev_col = (c.col + BOARD_COLS - 1) % BOARD_COLS;
    std::ostringstream what;
    what << "kind " << c.kind << " slot " << c.slot << " to col " << c.col << " row " << c.row
         << " from col " << prev_col << " row " << prev_row;
    SCOPED_TRACE(what.str());

    // The previous image on screen, the status strip marked.
    start_fixture_game(stack, c.kind, c.slot, prev_col, prev_row, 1);
    fill_rect(screen, 0, WELL_H, SCREEN_W, SCREEN_H - WELL_H, {200, 0, 200});
    surface_ptr screen_before = copy_of(screen), board_before = copy_of(board_image);
    cur_col = c.col;
    cur_row = c.row;
    EXPECT_EQ(rect_text(erase_window()), rect_text(c.window)) << board_text();
    redraw_piece();
    EXPECT_EQ(rect_text(blit_dst), rect_text(c.window)) << "updated rectangle";
    EXPECT_EQ(well_difference(), "") << "previous image not erased or piece not drawn\n"
                                     << board_text();
    EXPECT_EQ(pixel_difference(board_image, board_before.get(), 0, 0, WELL_W, WELL_H), "")
        << "the piece was drawn into board_image";
    EXPECT_EQ(strip_difference(screen_before.get()), "") << "rows 400-449 changed";

    // Again over a marked screen: exactly the window is repainted.
    fill_rect(screen, 0, 0, SCREEN_W, SCREEN_H, {0, 200, 200});
    std::vector<Uint32> marked = snapshot(screen);
    redraw_piece();
    std::vector<Uint32> after = snapshot(screen);
    const SDL_Rect &w = c.window;
    int outside_changed = 0;
    for (int y = 0; y < SCREEN_H; y++) {
      for (int x = 0; x < SCREEN_W; x++) {
        bool inside = x >= w.x && x < w.x + w.w && y >= w.y && y < w.y + w.h;
        size_t i = static_cast<size_t>(y * SCREEN_W + x);
        if (!inside && after[i] != marked[i]) outside_changed++;
      }
    }
    EXPECT_EQ(outside_changed, 0) << "pixels outside the window repainted";
    SDL_Surface *want = expected_well();
    EXPECT_EQ(pixel_difference(screen, want, w.x, w.y, w.w, w.h), "") << "inside the window\n"
                                                                        << board_text();
    SDL_FreeSurface(want);
  }
}

// In wrap mode the lying bar at column 7 covers columns 7-9 and 0; turned to the standing bar
// its new window spans columns 6-9 only, yet the cell left at column 0 must go.
TEST_F(RedrawPiece, TurnOutOfTheSeamLeavesNoStrayCell) {
  struct turn_case {
    const char *what;
    void (*turn)();
  } cases[] = {
      {"rotate_cw", rotate_cw},
      {"rotate_ccw", rotate_ccw},
      {"cur_rot set, redraw_piece", [] {
         cur_rot = 0;
         redraw_piece();
       }},
  };
  for (const turn_case &c : cases) {
    SCOPED_TRACE(c.what);
    start_fixture_game({}, 0, 1, 7, 5, 1);
    c.turn();
    ASSERT_EQ(cur_rot, 0) << board_text();
    EXPECT_EQ(pixel_difference(screen, board_image, 0, 5 * CELL_SIZE, CELL_SIZE, CELL_SIZE), "")
        << "stray cell at column 0\n"
        << board_text();
    EXPECT_EQ(well_difference(), "") << board_text();
  }
}

// show_new_piece repaints the whole well, leaves the strip to whatever was drawn there, and
// draws the piece on screen only.
TEST_F(ShowNewPiece, WholeWellIsRepaintedAndTheStripKept) {
  struct show_case {
    const char *what;
    int kind, slot, col, row;
  } cases[] = {
      {"a new piece at the top", 2, 1, 4, 0},
      {"across the seam", 0, 1, 8, 3},
      {"over the stack, as at game over", 1, 0, 2, 12},
  };
  for (const show_case &c : cases) {
    SCOPED_TRACE(c.what);
    start_fixture_game(stack, 4, 0, 0, 0, 1);
    cur_kind = c.kind;
    cur_rot = c.slot;
    cur_col = c.col;
    cur_row = c.row;
    // Junk over the whole screen: the previous piece and anything else in the well must go.
    fill_rect(screen, 0, 0, SCREEN_W, SCREEN_H, {90, 160, 30});
    fill_rect(screen, 0, WELL_H, SCREEN_W, 30, {200, 0, 200});
    surface_ptr before = copy_of(screen), board_before = copy_of(board_image);
    show_new_piece();
    EXPECT_EQ(well_difference(), "") << board_text();
    EXPECT_EQ(strip_difference(before.get()), "") << "rows 400-449 changed";
    EXPECT_EQ(pixel_difference(board_image, board_before.get(), 0, 0, WELL_W, WELL_H), "")
        << "the piece was drawn into board_image";
  }
}
