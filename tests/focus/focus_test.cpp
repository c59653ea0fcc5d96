// focus_test.cpp -- a held arrow key while the window loses and regains the keyboard focus.
//
// The real norvu under a private Xvfb, keys sent with xdotool, and a second window of our own
// that takes the focus (there is no window manager: focus moves only when a client sets it).
// The auto-repeat is the game's own: it ends on the arrow's key-up. A window that loses the
// focus never sees the physical key-up, so the repeat must end when the focus goes, or the
// piece slides on unseen until it reaches the wall or locks.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/state.h"
#include "xharness.h"

// After gtest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>

namespace {

// Runs xdotool on the test's server as it is, without moving the focus first.
bool xdo(const xserver &x, const std::vector<std::string> &args) {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_bounded(argv, "", {"DISPLAY=" + x.name()}, 10000).status == 0;
}

// The leftmost column the falling piece covers, from what differs from the empty well; -1
// when nothing does. Only used while the piece stays clear of the seam.
int piece_col(const picture &now, const picture &empty) {
  box b = differing(now, empty, 0, 0, WELL_W, WELL_H, QUANT);
  return b.count ? b.x0 / CELL_SIZE : -1;
}

struct Focus : on_xvfb<> {
  scratch_dir dir;
  game g{x, dir.path};
  picture empty;              // the start screen: its well is the empty well
  unsigned long other = 0;    // our own window, which takes the focus away

  void SetUp() override {
    on_xvfb::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(g.start());
    ASSERT_TRUE(g.first_frame(&empty)) << "no start screen; stderr [" << g.err() << "]";
    Display *d = x.dpy;
    // In the screen's bottom-right corner: SDL 1.2 puts the game at the top left, sdl12-compat
    // centres it, and a window over it would spoil the pictures read back from it.
    int side = 16, sw = DisplayWidth(d, DefaultScreen(d)), sh = DisplayHeight(d, DefaultScreen(d));
    other = XCreateSimpleWindow(d, DefaultRootWindow(d), sw - side, sh - side, side, side, 0, 0,
                                0);
    XSelectInput(d, other, KeyPressMask | KeyReleaseMask | FocusChangeMask);
    XMapWindow(d, other);
    XSync(d, False);
  }
  void TearDown() override {
    if (other && x.dpy) XDestroyWindow(x.dpy, other);
    if (x.dpy) XSync(x.dpy, False);
  }

  // Straight from this process's connection, at once: the focus must go before the held
  // key's repeat starts, 400 ms after the press, and starting xdotool takes a good part of
  // that on a busy machine.
  bool focus(unsigned long w) {
    XSetInputFocus(x.dpy, w, RevertToParent, CurrentTime);
    XSync(x.dpy, False);
    Window now = 0;
    int revert = 0;
    XGetInputFocus(x.dpy, &now, &revert);
    return now == w;
  }

  // Starts a game and waits for its first piece; its column.
  int start_game() {
    if (!g.key("Return")) return -1;
    picture p;
    g.wait_for([&](const picture &q) { return piece_col(q, empty) >= 0; }, LOADED_MS, &p);
    return piece_col(p, empty);
  }

  int col_now() { return piece_col(g.grab(), empty); }

  // Waits (bounded) until the piece stands at col; the column seen last.
  int wait_col(int col, int timeout_ms) {
    picture p;
    g.wait_for([&](const picture &q) { return piece_col(q, empty) == col; }, timeout_ms, &p);
    return piece_col(p, empty);
  }

  // The game still answers a press: one Right moves the piece one column. Run after the
  // checks that nothing moved, so that a stalled game cannot pass them.
  void expect_still_answers() {
    int from = col_now();
    ASSERT_TRUE(g.key("Right"));
    EXPECT_EQ(wait_col(from + 1, LOADED_MS), from + 1) << "the game did not answer a Right press";
  }
};

// Holding Left with the focus on the game: one step at once, then the repeat runs to column 0.
// Shows that the run below would see a repeat that goes on.
TEST_F(Focus, HeldArrowRepeatsToTheWall) {
  int spawn = start_game();
  ASSERT_GE(spawn, 3) << "no piece at the top of the well";
  ASSERT_TRUE(g.key_down("Left"));
  int later = wait_col(0, LOADED_MS);
  ASSERT_TRUE(g.key_up("Left"));
  printf("focus kept: piece spawned at column %d, held Left brought it to %d\n", spawn, later);
  EXPECT_EQ(later, 0);
}

// The same press with the focus taken away right after it: the piece must stop where it was
// when the focus went.
TEST_F(Focus, HeldArrowStopsWhenTheFocusGoes) {
  int spawn = start_game();
  ASSERT_GE(spawn, 3) << "no piece at the top of the well";
  ASSERT_TRUE(g.key_down("Left"));
  // The press itself moves the piece at once; the repeat's first step is 400 ms away.
  ASSERT_EQ(wait_col(spawn - 1, 1000), spawn - 1) << "the press did not reach the game";
  ASSERT_TRUE(focus(other));
  sleep_ms(300);
  int when_gone = col_now();
  sleep_ms(1200);  // a running repeat would reach column 0 in 400 + 35 x 4 ms
  int later = col_now();
  ASSERT_TRUE(xdo(x, {"keyup", "Left"}));  // released while the other window has the focus
  printf("focus: piece spawned at column %d, %d just after the focus went, %d 1.2 s later\n",
         spawn, when_gone, later);
  EXPECT_GT(when_gone, 0) << "the focus change came too late to tell";
  EXPECT_EQ(later, when_gone) << "the repeat went on after the window lost the focus";

  // Back to the game: the arrows work as before, and nothing is left held.
  ASSERT_TRUE(focus(g.window));
  sleep_ms(200);
  int back = col_now();
  expect_still_answers();
  sleep_ms(800);  // a repeat left running by the press would carry it on
  EXPECT_EQ(col_now(), back + 1) << "one Right press moved the piece more than one column";
}

// An arrow pressed while another window has the focus and still held when the focus comes
// back, with the server's key auto-repeat off: the game never saw a press, so nothing moves,
// neither while it is held nor when it is released.
TEST_F(Focus, ArrowPressedElsewhereIsNoPress) {
  XAutoRepeatOff(x.dpy);
  XSync(x.dpy, False);
  int spawn = start_game();
  ASSERT_GE(spawn, 3) << "no piece at the top of the well";
  ASSERT_TRUE(focus(other));
  ASSERT_TRUE(xdo(x, {"keydown", "Left"}));
  sleep_ms(200);
  ASSERT_TRUE(focus(g.window));
  sleep_ms(1200);
  int held = col_now();
  ASSERT_TRUE(xdo(x, {"keyup", "Left"}));
  sleep_ms(300);
  int released = col_now();
  printf("focus, auto-repeat off: spawned at %d; held from elsewhere %d; released %d\n", spawn,
         held, released);
  EXPECT_EQ(held, spawn);
  EXPECT_EQ(released, spawn);
  expect_still_answers();
}

// The same with the server's auto-repeat on, as on a desktop: the X server goes on sending
// presses of the held key, and an SDL that takes the first one after the focus came back for
// a new press gives the game a key-down (sdl12-compat does; SDL 1.2 does not). Either way the
// release that follows, seen by the game, must end what the press started.
TEST_F(Focus, ArrowStillHeldOnReturnEndsOnItsRelease) {
  int spawn = start_game();
  ASSERT_GE(spawn, 3) << "no piece at the top of the well";
  ASSERT_TRUE(focus(other));
  ASSERT_TRUE(xdo(x, {"keydown", "Left"}));
  sleep_ms(200);
  ASSERT_TRUE(focus(g.window));
  bool moved = g.wait_for([&](const picture &p) { return piece_col(p, empty) != spawn; }, 2000);
  ASSERT_TRUE(xdo(x, {"keyup", "Left"}));
  sleep_ms(100);
  int released = col_now();
  sleep_ms(1000);
  int later = col_now();
  printf("focus, auto-repeat on: spawned at %d; the held key %s the piece on return; "
         "at %d on the release, %d a second later\n",
         spawn, moved ? "moved" : "did not move", released, later);
  EXPECT_EQ(later, released) << "the piece went on moving after the key-up";
  if (moved) {
    EXPECT_GT(released, 0) << "the release came after the repeat reached the wall";
  }
  expect_still_answers();
}

}  // namespace
