// e2e_test.cpp -- the real norvu under Xvfb: the start screen, both ways out, a game starting,
// games played to their end, the held arrow key, wrap mode switched between games and pieces
// carried through the side walls, and every key of a burst answered, sent right after an update
// or as gravity steps.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "game/state.h"
#include "gfx/status.h"
#include "xharness.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>

namespace {

// The window is SCREEN_W x SCREEN_H, the well WELL_W x WELL_H at its top-left corner.

const picture &back_png() {
  static picture pic;
  if (pic.w == 0) read_png(std::string(NORVU_ASSETS) + "/back.png", pic);
  return pic;
}

// What differs from back.png over the well: with an empty board, the falling piece.
box off_background(const picture &p) {
  return differing(p, back_png(), 0, 0, WELL_W, WELL_H, QUANT);
}

bool differs(const picture &a, const picture &b) { return !(a == b); }

// A new piece stands at the top of the empty well: inside rows 0 to 3, columns 3 to 6.
bool fresh_piece(const box &b) {
  return b.count > 0 && b.x0 >= 3 * 20 && b.x1 <= 7 * 20 && b.y0 >= 0 && b.y1 <= 4 * 20;
}

// One text as the game draws it: rendered solid, its top at y and its left edge, middle (half
// its width, rounded down) or right edge at x.
struct placed_text {
  const char *text;
  int x, y;
  text_anchor anchor;
};

// Where the ink of texts drawn as the game draws them must lie, in rows y0 to the window's
// bottom: each rendered solid here in the font at `points` and blitted as placed. The same
// renderer gives the same glyphs, whatever side bearings and blank rows the font has.
box text_ink(int points, const std::vector<placed_text> &texts, int y0) {
  box b;
  if (TTF_Init() < 0) return b;
  TTF_Font *font = TTF_OpenFont(NORVU_ASSETS "/pakenham.ttf", points);
  SDL_Color white = {255, 255, 255, 0};
  picture ink{SCREEN_W, SCREEN_H, std::vector<uint8_t>(SCREEN_W * SCREEN_H * 3, 0)};
  int drawn = 0;
  for (const placed_text &t : texts) {
    SDL_Surface *text = font ? TTF_RenderText_Solid(font, t.text, white) : nullptr;
    if (!text) continue;
    drawn++;
    int left = t.anchor == TEXT_CENTRE ? t.x - text->w / 2
               : t.anchor == TEXT_RIGHT ? t.x - text->w
                                        : t.x;
    for (int y = 0; y < text->h && t.y + y < SCREEN_H; y++) {
      const Uint8 *row = static_cast<const Uint8 *>(text->pixels) + y * text->pitch;
      for (int x = 0; x < text->w; x++) {
        // Palette entry 0 is the clear ground of a solid text.
        if (row[x] != 0 && left + x >= 0 && left + x < SCREEN_W)
          ink.rgb[((t.y + y) * SCREEN_W + left + x) * 3] = 255;
      }
    }
    SDL_FreeSurface(text);
  }
  if (drawn == static_cast<int>(texts.size()))
    b = differing(ink,
                  picture{SCREEN_W, SCREEN_H, std::vector<uint8_t>(SCREEN_W * SCREEN_H * 3, 0)},
                  0, y0, SCREEN_W, SCREEN_H - y0, 0);
  if (font) TTF_CloseFont(font);
  TTF_Quit();
  return b;
}

// The title: "NORVU" in the 32-point font, its surface's top-left corner at (100 - w / 2, 400).
box title_ink() { return text_ink(32, {{"NORVU", TITLE_X, TITLE_Y, TEXT_CENTRE}}, WELL_H); }

// The panel after a lock that cleared no row of a new game: "Lines:" 0 and "Level:" 1 in the
// 24-point font, over the title's lower part from row PANEL_Y down.
box first_panel_ink() {
  return text_ink(24,
                  {{"Lines:", LINES_LABEL_X, PANEL_Y, TEXT_LEFT},
                   {"0", LINES_VALUE_X, PANEL_Y, TEXT_RIGHT},
                   {"Level:", LEVEL_LABEL_X, PANEL_Y, TEXT_LEFT},
                   {"1", LEVEL_VALUE_X, PANEL_Y, TEXT_RIGHT}},
                  PANEL_Y);
}

struct Norvu : on_xvfb<> {
  scratch_dir dir;
  game g{x, dir.path};
  picture start;  // the start screen, once it shows

  void SetUp() override {
    ASSERT_EQ(back_png().w, WELL_W) << "cannot read assets/back.png";
    on_xvfb::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(g.start());
    ASSERT_TRUE(g.find_window()) << "no window captioned Norvu; stdout [" << g.out()
                                 << "] stderr [" << g.err() << "]";
    bool shown = g.wait_for([](const picture &p) { return off_background(p).count == 0; },
                            LOADED_MS, &start);
    ASSERT_TRUE(shown) << "the well never showed back.png; off it: " << show(off_background(start));
  }

  // Quits with q and expects a normal end with nothing printed.
  void quit_with_q() {
    ASSERT_TRUE(g.key("q"));
    EXPECT_EQ(g.wait_exit(), 0);
    EXPECT_EQ(g.out(), "");
    EXPECT_EQ(g.err(), "");
  }

  // Waits for the picture to show something other than `from`.
  bool changes_from(const picture &from, int timeout_ms, picture *out = nullptr) {
    return g.wait_for([&](const picture &p) { return differs(p, from); }, timeout_ms, out);
  }

  // Waits for gravity's next step: the falling piece of an empty well one row lower than in
  // `from`. The picture of that step goes to out.
  bool next_step(const picture &from, picture *out) {
    int y = off_background(from).y0;
    return g.wait_for([&](const picture &p) { return off_background(p).y0 > y; }, 2000, out);
  }

  // Whether a game is still in progress, seen from outside: Left moves the piece or, when it
  // is blocked, gravity moves it within one period (500 ms), or ten times that on a busy
  // machine. Between games nothing moves.
  bool still_running(const picture &now) {
    EXPECT_TRUE(g.key("Left"));
    return changes_from(now, 5000);
  }

  // Maps a magenta window over the game's window, then destroys it: without a compositor the
  // server keeps no copy of what was covered, and the game must paint it again. Returns the
  // first picture afterwards that `repainted` accepts, or the last one seen when none did in
  // time: until the game has answered the exposure, the window shows the server's black.
  picture cover_and_uncover(const std::function<bool(const picture &)> &repainted) {
    Window child;
    int x0 = 0, y0 = 0;
    XTranslateCoordinates(x.dpy, g.window, DefaultRootWindow(x.dpy), 0, 0, &x0, &y0, &child);
    XSetWindowAttributes attrs;
    attrs.override_redirect = True;
    attrs.background_pixel = 0xff00ff;
    Window cover = XCreateWindow(x.dpy, DefaultRootWindow(x.dpy), x0, y0, SCREEN_W, SCREEN_H, 0,
                                 CopyFromParent, InputOutput, CopyFromParent,
                                 CWOverrideRedirect | CWBackPixel, &attrs);
    XMapRaised(x.dpy, cover);
    XSync(x.dpy, False);
    // What the server shows of a covered window cannot be read back: give the cover time.
    sleep_ms(300);
    XDestroyWindow(x.dpy, cover);
    XSync(x.dpy, False);
    picture after;
    g.wait_for(repainted, LOADED_MS, &after);
    return after;
  }

  // Shifts, turns and hard-drops pieces until the game ends. after_drop sees the picture
  // after each drop that left the game running. The number of drops, or -1 if max_drops
  // did not end it.
  int play_to_end(int max_drops, const std::function<void(int, const picture &)> &after_drop) {
    // Up turns the piece and does nothing between games, unlike Return, which would start
    // the next game if gravity ended this one between two looks.
    static const std::vector<std::vector<std::string>> moves = {
        {}, {"Left", "Left"}, {"Right", "Right", "Up"}, {"Up"},
        {"Left", "Left", "Left", "Left", "Up"}, {"Right", "Right", "Right"}, {"Up", "Up", "Left"}};
    for (int i = 0; i < max_drops; i++) {
      picture before, after;
      g.settle(60, 2000, &before);
      // One round of moves, then drops straight down: a stack in the middle columns fills no
      // row, so the game ends within twenty drops whatever pieces come.
      std::vector<std::string> keys =
          static_cast<size_t>(i) < moves.size() ? moves[i] : std::vector<std::string>{};
      keys.push_back("space");
      EXPECT_TRUE(g.keys(keys, 20));
      // A hard drop always changes the well: the piece falls or locks and the next shows.
      changes_from(before, LOADED_MS);
      g.settle(60, 2000, &after);
      if (!still_running(after)) return i + 1;
      after_drop(i, after);
    }
    return -1;
  }
};

TEST_F(Norvu, StartScreenShowsTheWellAndTheCentredTitleAndQEndsIt) {
  save_screenshot(start, "start-screen");
  int w = 0, h = 0;
  ASSERT_TRUE(g.window_size(w, h));
  EXPECT_EQ(w, SCREEN_W);
  EXPECT_EQ(h, SCREEN_H);
  EXPECT_EQ(start.w, SCREEN_W);

  // The title is the only white in the strip, centred on x 100, the top of its surface on
  // row 400 and the ink a few blank rows lower. The glyphs' side bearings need not be
  // equal, so the ink's middle may lie a pixel off x 100.
  box title = bright(start, 0, WELL_H, SCREEN_W, SCREEN_H - WELL_H);
  ASSERT_GT(title.count, 0) << "no title in the strip";
  double middle = (title.x0 + (title.x1 - 1)) / 2.0;
  EXPECT_NEAR(middle, 100.0, 1.0) << "title at " << show(title);
  EXPECT_GE(title.y0, 400) << show(title);
  EXPECT_LE(title.y0, 410) << show(title);
  box want = title_ink();
  ASSERT_GT(want.count, 0) << "cannot render the title here";
  EXPECT_EQ(show(title), show(want)) << "not where a blit at (100 - w / 2, 400) puts it";
  // Nothing else lies in the strip: the rest of it is black.
  box lit = differing(start,
                      picture{SCREEN_W, SCREEN_H, std::vector<uint8_t>(SCREEN_W * SCREEN_H * 3, 0)},
                      0, WELL_H, SCREEN_W, SCREEN_H - WELL_H, QUANT);
  EXPECT_EQ(lit.count, title.count) << "strip: " << show(lit) << ", title: " << show(title);

  quit_with_q();
}

TEST_F(Norvu, CloseRequestEndsWithStatusZero) {
  ASSERT_TRUE(g.close_window());
  EXPECT_EQ(g.wait_exit(), 0);
  EXPECT_EQ(g.out(), "");
  EXPECT_EQ(g.err(), "");
}

TEST_F(Norvu, ReturnStartsAGameWhoseFirstPieceFalls) {
  picture first;
  ASSERT_TRUE(g.key("Return"));
  ASSERT_TRUE(changes_from(start, LOADED_MS, &first)) << "Return changed nothing";
  save_screenshot(first, "first-piece");

  // The piece is all that changed, the strip included.
  box piece = differing(first, start, 0, 0, SCREEN_W, SCREEN_H, QUANT);
  EXPECT_TRUE(fresh_piece(piece)) << "changed: " << show(piece);

  // Gravity moves it down, every 500 ms; the first frame where it has moved shows it straight
  // below where it came.
  picture later;
  bool fell = g.wait_for([&](const picture &q) { return off_background(q).y0 > piece.y0; },
                         LOADED_MS, &later);
  box fallen = off_background(later);
  EXPECT_TRUE(fell) << "first " << show(piece) << ", at the end " << show(fallen);
  EXPECT_EQ(fallen.x0, piece.x0) << "it moved sideways on its own";

  quit_with_q();
}

TEST_F(Norvu, GamesPlayToTheirEndAndWrapModeSwitchesBetweenThem) {
  // First game, with wrap mode on as at start-up.
  ASSERT_TRUE(g.key("Return"));
  picture p;
  ASSERT_TRUE(changes_from(start, 5000, &p));
  save_screenshot(p, "first-game-piece");

  int drops = play_to_end(80, [&](int i, const picture &now) {
    if (i == 0) {
      // The first lock paints the panel over the title's lower part: "Lines:" from x 5.
      picture panel;
      bool painted = g.wait_for(
          [](const picture &q) { return bright(q, 0, 428, 45, SCREEN_H - 428).count > 0; },
          LOADED_MS, &panel);
      EXPECT_TRUE(painted) << "no text at the left of rows 428-449 after the first lock";
      EXPECT_GT(bright(panel, 150, 428, 50, SCREEN_H - 428).count, 0) << "no level on the right";
      EXPECT_GT(bright(panel, 0, WELL_H, SCREEN_W, 28).count, 0) << "title's top part gone";
      box want = first_panel_ink();
      ASSERT_GT(want.count, 0) << "cannot render the panel here";
      EXPECT_EQ(show(bright(panel, 0, PANEL_Y, SCREEN_W, SCREEN_H - PANEL_Y)), show(want))
          << "the panel is not \"Lines: 0\" and \"Level: 1\" where the game draws them";
      save_screenshot(panel, "after-first-lock");
    }
    if (i == 3) save_screenshot(now, "mid-game");
  });
  ASSERT_GT(drops, 0) << "the first game had not ended after 80 drops";
  picture over = g.grab();
  save_screenshot(over, "game-over");

  // Return starts the next game at once: the plain well with one new piece, while the strip
  // keeps the last game's panel until this game's first lock.
  ASSERT_TRUE(g.key("Return"));
  auto new_game_shown = [](const picture &q) { return fresh_piece(off_background(q)); };
  bool fresh = g.wait_for(new_game_shown, LOADED_MS, &p);
  ASSERT_TRUE(fresh) << "no new game after Return; off the background: " << show(off_background(p));
  EXPECT_EQ(differing(p, over, 0, WELL_H, SCREEN_W, SCREEN_H - WELL_H, 0).count, 0)
      << "the strip changed when the game started";

  // A held Left steps once, then repeats until the piece's box reaches column 0, and stops
  // there: with wrap mode on it would otherwise go on across the wall.
  // Held on for a while once the piece is there: a repeat that went on would cross the seam
  // within its next 40 ms step.
  ASSERT_TRUE(g.key_down("Left"));
  g.wait_for([](const picture &q) { return off_background(q).x0 == 0; }, LOADED_MS);
  sleep_ms(600);
  ASSERT_TRUE(g.key_up("Left"));
  p = g.grab();
  save_screenshot(p, "held-left");
  box held = off_background(p);
  EXPECT_EQ(held.x0, 0) << "held Left left the piece at " << show(held);
  EXPECT_LE(held.x1, 4 * 20) << "the piece reached across the wall: " << show(held);

  ASSERT_GT(play_to_end(80, [](int, const picture &) {}), 0) << "the second game did not end";

  // w between games switches wrap mode off for the next game: twelve presses of Left leave
  // the piece against the left wall, none of it at the right edge.
  ASSERT_TRUE(g.key("w"));
  ASSERT_TRUE(g.key("Return"));
  fresh = g.wait_for(new_game_shown, LOADED_MS, &p);
  ASSERT_TRUE(fresh) << "no third game; off the background: " << show(off_background(p));
  ASSERT_TRUE(g.keys(std::vector<std::string>(12, "Left"), 40));
  // The piece reaches the wall with the third press; the nine after it must leave it there.
  g.wait_for([](const picture &q) { return off_background(q).x0 == 0; }, LOADED_MS);
  sleep_ms(600);
  p = g.grab();
  save_screenshot(p, "wrap-off-left");
  box walled = off_background(p);
  EXPECT_EQ(walled.x0, 0) << show(walled);
  EXPECT_LE(walled.x1, 4 * 20) << "the piece passed the wall: " << show(walled);

  quit_with_q();
}

// A window laid over the game's and taken away again leaves no trace: at the start screen,
// during a game (outside the falling piece, which gravity may move meanwhile) and at a game's
// end, the picture afterwards is the picture before.
TEST_F(Norvu, AnUncoveredWindowShowsItsPictureAgain) {
  auto same_as = [](const picture &want) {
    return [&want](const picture &q) {
      return differing(q, want, 0, 0, SCREEN_W, SCREEN_H, QUANT).count == 0;
    };
  };
  picture after = cover_and_uncover(same_as(start));
  EXPECT_EQ(differing(after, start, 0, 0, SCREEN_W, SCREEN_H, QUANT).count, 0)
      << "start screen: " << show(differing(after, start, 0, 0, SCREEN_W, SCREEN_H, QUANT));

  ASSERT_TRUE(g.key("Return"));
  picture before;
  ASSERT_TRUE(changes_from(start, LOADED_MS, &before));
  g.settle(60, 2000, &before);
  // Rows that held the piece before or after may differ; no others.
  auto rows_off = [&](const picture &q) {
    box was = off_background(before), is = off_background(q);
    int top = std::min(was.y0, is.y0), bottom = std::max(was.y1, is.y1);
    return std::pair{differing(q, before, 0, 0, SCREEN_W, top, QUANT),
                     differing(q, before, 0, bottom, SCREEN_W, SCREEN_H - bottom, QUANT)};
  };
  after = cover_and_uncover([&](const picture &q) {
    auto [above, below] = rows_off(q);
    return above.count == 0 && below.count == 0;
  });
  auto [above, below] = rows_off(after);
  EXPECT_EQ(above.count, 0) << "above the piece: " << show(above);
  EXPECT_EQ(below.count, 0) << "below the piece: " << show(below);

  ASSERT_GT(play_to_end(80, [](int, const picture &) {}), 0) << "the game did not end";
  before = g.grab();  // play_to_end saw nothing move for seconds: the game is over
  after = cover_and_uncover(same_as(before));
  EXPECT_EQ(differing(after, before, 0, 0, SCREEN_W, SCREEN_H, QUANT).count, 0)
      << "game over: " << show(differing(after, before, 0, 0, SCREEN_W, SCREEN_H, QUANT));
  quit_with_q();
}

// Wrap mode, as the README shows it: single presses carry a piece through the left wall and
// another through the right one, so both stand across the seam, one of them settled. The
// picture is docs/wrap.png.
TEST_F(Norvu, WrapModeCarriesPiecesThroughTheSideWalls) {
  picture p;
  // The falling piece: what is off the background above the bottom four rows, where the
  // first piece settles.
  auto falling = [](const picture &q) {
    return differing(q, back_png(), 0, 0, WELL_W, WELL_H - 4 * 20, QUANT);
  };
  // A new piece comes in at row 0, but gravity keeps its own beat across pieces: the next
  // step down may come at once, so the piece may already stand a row lower when it is seen.
  auto new_piece = [&](const picture &before) {
    return g.wait_for([&](const picture &q) {
      box b = falling(q);
      return b.count > 0 && b.x0 >= 3 * 20 && b.x1 <= 7 * 20 && b.y0 <= 20 && differs(q, before);
    }, LOADED_MS, &p);
  };
  // Both pieces lie in columns 9, 0, 1 and 2: at the two edges, and nothing in between. On
  // their way there they stand in the middle columns, so the first frame with the middle empty
  // is the one after the last press.
  auto seam_boxes = [](const picture &q) {
    return std::array{differing(q, back_png(), 0, 0, 20, WELL_H, QUANT),
                      differing(q, back_png(), 180, 0, 20, WELL_H, QUANT),
                      differing(q, back_png(), 60, 0, 120, WELL_H, QUANT)};
  };
  auto seam_held = [&](const picture &q) {
    auto [left, right, middle] = seam_boxes(q);
    return left.count > 0 && right.count > 0 && middle.count == 0;
  };
  auto across_the_seam = [&](const picture &q) {
    auto [left, right, middle] = seam_boxes(q);
    EXPECT_GT(left.count, 0) << "nothing in column 0";
    EXPECT_GT(right.count, 0) << "nothing in column 9";
    EXPECT_EQ(middle.count, 0) << "columns 3 to 8 hold " << show(middle);
  };
  // Brings the new piece to column 9 with single presses of key, turning a one-column bar
  // flat first so that it reaches across the seam.
  auto to_column_9 = [&](const std::string &key) {
    box piece = falling(p);
    if (piece.x1 - piece.x0 == 20) {
      EXPECT_TRUE(g.key("Up"));
      g.wait_for([&](const picture &q) { return falling(q).x1 - falling(q).x0 > 20; }, LOADED_MS,
                 &p);
      piece = falling(p);
    }
    int col = piece.x0 / 20;
    int presses = key == "Left" ? col + 1 : 9 - col;
    EXPECT_TRUE(g.keys(std::vector<std::string>(presses, key), 40)) << key;
    g.wait_for(seam_held, LOADED_MS, &p);
  };

  ASSERT_TRUE(g.key("Return"));  // wrap mode is on from start-up
  ASSERT_TRUE(new_piece(start)) << "no game; off the background: " << show(falling(p));
  to_column_9("Left");
  {
    SCOPED_TRACE("the first piece, through the left wall");
    across_the_seam(p);
  }
  picture settled = p;
  ASSERT_TRUE(g.key("space"));
  ASSERT_TRUE(new_piece(settled)) << "no next piece; off the background: " << show(falling(p));
  to_column_9("Right");
  sleep_ms(1200);  // a few rows of fall, clear of the top edge
  g.wait_for(seam_held, LOADED_MS, &p);
  save_screenshot(p, "wrap");
  {
    SCOPED_TRACE("the settled piece and the falling one, through the right wall");
    across_the_seam(p);
  }
  quit_with_q();
}

// Every key of a burst arrives, and before the gravity step after the one it was sent at: a key
// left waiting in SDL's queue or in Xlib's while the game sleeps would show only when the next
// tick woke it. A burst sent right after a gravity step's update comes while the game has
// nothing else to wake it for 500 ms, its keys each right after the update of the key before;
// one sent 470 ms after a step meets the next tick. The keys go 8 ms apart, as a player's
// fastest never come closer: SDL takes a release and a press of the same key less than 2 ms
// apart for the server's own key repeat and drops both, and SDL 2 (under sdl12-compat) merges
// key events that carry the same server time. In wrap mode, with the piece starting in columns
// 3 to 6 and no burst taking it more than 3 columns from there, no move is refused, and each
// burst's last key is the first to bring the piece to its column.
TEST_F(Norvu, EveryKeyOfABurstArrivesBeforeTheNextGravityStep) {
  struct burst {
    const char *what;
    int after_step_ms;  // how long after a gravity step's picture the keys go
    std::vector<std::string> keys;
    int shift;          // columns the burst moves the piece, right positive
    int downs;          // rows it moves the piece down
    int steps;          // gravity steps it may take to show: 1 when it meets a tick
  };
  const std::vector<burst> bursts = {
      {"one key right after an update", 0, {"Left"}, -1, 0, 0},
      {"keys right after an update", 0, {"Right", "Down", "Right", "Down", "Right"}, 3, 2, 0},
      {"a run of one key as gravity steps", 470, std::vector<std::string>(5, "Left"), -5, 0, 1},
      {"keys as gravity steps", 470, {"Down", "Right", "Left", "Right", "Down", "Right"}, 2, 2, 1},
      {"one key as gravity steps", 470, {"Right"}, 1, 0, 1},
  };
  ASSERT_TRUE(g.key("Return"));
  picture p;
  ASSERT_TRUE(g.wait_for([](const picture &q) { return fresh_piece(off_background(q)); }, 5000, &p))
      << "no game; off the background: " << show(off_background(p));
  int x_want = off_background(p).x0;
  for (const burst &b : bursts) {
    SCOPED_TRACE(b.what);
    ASSERT_TRUE(next_step(p, &p)) << "no gravity step from " << show(off_background(p));
    int y_step = off_background(p).y0;
    int64_t stepped = now_ms();
    if (b.after_step_ms > 0) sleep_ms(b.after_step_ms);
    int64_t sending = now_ms();
    ASSERT_TRUE(g.keys(b.keys, 8));
    int64_t sent = now_ms();
    x_want += 20 * b.shift;
    bool moved = g.wait_for([&](const picture &q) {
      box piece = off_background(q);
      return piece.x0 == x_want && piece.y0 >= y_step + 20 * b.downs;
    }, 3000, &p);
    ASSERT_TRUE(moved) << "the piece stands at " << show(off_background(p)) << ", not at x "
                       << x_want << " and " << b.downs << " rows below y " << y_step;
    EXPECT_LE(off_background(p).y0, y_step + 20 * (b.downs + b.steps))
        << "the keys showed only with a later gravity step: " << show(off_background(p))
        << ", step at y " << y_step << "; keys sent " << sending - stepped << " to "
        << sent - stepped << " ms after the step was seen, shown at " << now_ms() - stepped;
  }
  // Nothing is left over: no stray move comes with the next step.
  ASSERT_TRUE(next_step(p, &p));
  EXPECT_EQ(off_background(p).x0, x_want) << show(off_background(p));
  quit_with_q();
}

// A held arrow while gravity runs: the piece repeats to the wall, stays there through gravity's
// steps while the key is still held (wrap mode on: a held arrow does not cross the wall), and
// the other arrow held then carries it to the other wall.
TEST_F(Norvu, AnArrowHeldWhileGravityRunsRepeatsToTheWallAndStaysThere) {
  ASSERT_TRUE(g.key("Return"));
  picture p;
  ASSERT_TRUE(g.wait_for([](const picture &q) { return fresh_piece(off_background(q)); }, 5000, &p))
      << "no game; off the background: " << show(off_background(p));
  for (const char *arrow : {"Right", "Left"}) {
    SCOPED_TRACE(arrow);
    bool right = arrow == std::string("Right");
    auto at_wall = [&](const picture &q) {
      box b = off_background(q);
      return b.count > 0 && (right ? b.x1 == WELL_W : b.x0 == 0);
    };
    int y_pressed = off_background(p).y0;
    ASSERT_TRUE(g.key_down(arrow));
    bool there = g.wait_for(at_wall, 3000, &p);
    EXPECT_TRUE(there) << "held " << arrow << " left the piece at " << show(off_background(p));
    // Held on through two gravity steps.
    for (int step = 0; step < 2 && there; step++) {
      ASSERT_TRUE(next_step(p, &p));
      EXPECT_TRUE(at_wall(p)) << "after a step with the key held: " << show(off_background(p));
    }
    EXPECT_GT(off_background(p).y0, y_pressed) << "gravity did not run while the key was held";
    ASSERT_TRUE(g.key_up(arrow));
  }
  ASSERT_TRUE(next_step(p, &p));
  EXPECT_EQ(off_background(p).x0, 0) << "moved after the release: " << show(off_background(p));
  quit_with_q();
}

}  // namespace
