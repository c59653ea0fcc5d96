// xharness.h -- runs the real norvu binary from a scratch folder, alone or under a private
// Xvfb: bounded runs, its window found by caption, its pixels read back, keys and the close
// request sent, its exit awaited. Nothing here can hang: every wait has a bound and every
// process it starts is killed when its owner goes.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scratch.h"

typedef struct _XDisplay Display;

// A time limit of the tests in milliseconds, times NORVU_TIME_FACTOR (a whole number, 1 when
// unset): the allowance a test phase gives a slower machine, an emulator say. Every deadline of
// this harness goes through it, so a phase scales them all at once and judges the same.
int time_limit(int ms);

// Whether a run of what, whose child never reached exec, is made once more: under the emulator
// (NORVU_UNDER_EMULATOR set) it is, and a line says so; elsewhere such a run is a failure.
bool once_more_under_emulator(const std::string &what);

// What a bounded run left: the exit status (-1 when it did not exit by itself) and the two
// streams exactly as written.
struct run_result {
  int status = -1;
  bool timed_out = false;
  std::string out, err;
};

// The environment of this process in a desktop session's shape, with each "NAME=value" of
// `set` replacing or adding that variable and each "NAME" (no '=') removed: how every child
// here is started. The session's part: TERM=xterm, and XDG_RUNTIME_DIR naming a folder of this
// process's own (mode 0700, empty), never the caller's, whose sockets would reach its desktop.
// A test about a missing variable removes it in `set`.
std::vector<std::string> child_environment(const std::vector<std::string> &set);

// Runs argv (looked up on PATH) in dir with child_environment(env), stdin closed, and
// collects both streams; after timeout_ms the whole process group is killed. Under an
// emulator (NORVU_UNDER_EMULATOR set), a child that never reached exec, which qemu-user's
// fork of a process with many threads rarely leaves behind, gave no verdict: the run is made
// once more, and a line says so ("run once more: ...").
run_result run_bounded(const std::vector<std::string> &argv, const std::string &dir,
                       const std::vector<std::string> &env, int timeout_ms);

// 1 when text is exactly one line: prefix, then some text of its own (SDL's error, say), then
// the newline, nothing more. The check of every fatal start-up line.
bool one_line(const std::string &text, const std::string &prefix);
// 1 when text is empty or only whole lines of libpng's warnings ("libpng warning: ..."): what
// a run may print that loads a picture libpng finds fault with but reads.
bool only_libpng_warnings(const std::string &text);

// The settings of a run that preloads the shared library at path into the game
// (LD_PRELOAD), to stand in for a library function. A sanitizer runtime wants to come first
// among the libraries, and the preloaded one would come before it: its link-order check is
// turned off, any other options kept.
std::vector<std::string> preload(const std::string &path);

// An RGB picture, 3 bytes a pixel, rows top down.
struct picture {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  const uint8_t *at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; }
  bool operator==(const picture &) const = default;
};

// Where pixels of interest lie: how many, and their bounding box (x1, y1 one past the last).
struct box {
  int count = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
// A box as text, for failure messages: "none" or its count and pixel ranges.
std::string show(const box &b);
// The tolerance of a pixel comparison with the game's window: it is 16 bits a pixel on a
// 24-bit server, so each channel comes back with its low bits cut or refilled, up to 7 levels
// off in red and blue and 3 in green.
constexpr int QUANT = 8;
// The pixels in the rectangle (x, y, w, h) of a that differ from the same pixel of b by more
// than tol in some channel. Both pictures must cover the rectangle.
box differing(const picture &a, const picture &b, int x, int y, int w, int h, int tol);
// The pixels in the rectangle whose three channels are all at least min: white text.
box bright(const picture &a, int x, int y, int w, int h, int min = 240);

// PNG files through libpng; any PNG is read as 8-bit RGB, a picture written as an RGB PNG
// (other kinds: png_encode.h). 0 on failure.
int read_png(const std::string &path, picture &pic);
int write_png(const std::string &path, const picture &pic, int compression = 6);

// 1 when some pixel of pic is not black: the game has drawn into its window.
bool drawn(const picture &pic);

// Writes pic to NORVU_SCREENSHOTS/name.png (the build tree's screenshots folder).
void save_screenshot(const picture &pic, const std::string &name);

// How long a frame or an exit the game is about to show may take on a machine under heavy
// load (every core busy with other work, the game under a sanitizer): the bound of every wait
// for one. A wait ends as soon as what it waits for comes; only a failing test waits it out.
constexpr int LOADED_MS = 30000;

// Every timeout_ms below is a deadline, scaled by time_limit; a quiet time (settle's quiet_ms)
// is not, as it is a pause the game must keep, not an allowance for a slow machine.

// A private X server: Xvfb on the first free display (-displayfd), one 640 x 480 screen at
// 24 bits, no TCP. start() waits (bounded) until a client connection works and keeps it.
struct xserver {
  pid_t pid = -1;
  int display = -1;
  Display *dpy = nullptr;
  std::string log;  // what Xvfb printed, read when start() fails
  xserver() = default;
  ~xserver();
  xserver(const xserver &) = delete;
  xserver &operator=(const xserver &) = delete;
  // Starts Xvfb with one screen of this size and depth and connects to it.
  bool start(int timeout_ms = 15000, const std::string &screen = "640x480x24");
  std::string name() const { return ":" + std::to_string(display); }
};

// "Xvfb did not start: " and what Xvfb printed: the one report of a private X server that did
// not come up, given by the fixture below and by the workers that return their fault as text.
std::string xvfb_failure(const xserver &x);

// The fixture of a test on a private X server x, started in SetUp: a test whose Xvfb does not
// come up fails there, with xvfb_failure. Base is ::testing::Test, or for a table
// ::testing::TestWithParam<case>: struct StillLoads : on_xvfb<TestWithParam<loads>> {};
template <class Base = ::testing::Test>
struct on_xvfb : Base {
  xserver x;
  void SetUp() override { ASSERT_TRUE(x.start()) << xvfb_failure(x); }
};

// The game running under an xserver from a scratch folder, its two streams kept in files
// there (norvu.stdout, norvu.stderr).
struct game {
  xserver &x;
  std::string dir;
  pid_t pid = -1;
  unsigned long window = 0;  // the top-level window captioned "Norvu", once found
  int status = -1;           // exit status once wait_exit has seen it end by itself
  int exec_fd = -1;          // ends (hangs up) once the child has reached exec, or has ended

  game(xserver &server, const std::string &folder) : x(server), dir(folder) {}
  ~game();  // kills the game if it still runs
  game(const game &) = delete;
  game &operator=(const game &) = delete;

  // Starts argv (by default NORVU_BINARY; looked up on the child's PATH) in dir with DISPLAY
  // set to the server, SDL_VIDEODRIVER removed, env applied as by child_environment and the
  // rest of the environment passed through (LD_LIBRARY_PATH picks the SDL library).
  bool start(const std::vector<std::string> &env = {}, const std::vector<std::string> &argv = {});
  // Whether the child started got as far as exec (or ended): qemu-user's fork of a process
  // with many threads rarely leaves one that never does, a run without a verdict.
  bool reached_exec() const;
  // Waits for a viewable top-level window captioned "Norvu"; 0 if none came in time or the
  // game ended first.
  bool find_window(int timeout_ms = LOADED_MS);
  // Waits for the window and then for the start screen's first frame: start-up draws the well
  // and the title off screen and shows them in one update of the whole window, so the first
  // picture with any pixel not black is that frame; a window mapped but not drawn yet is all
  // black, and is never taken for it. That picture goes to out; 0 if it did not come in time.
  bool first_frame(picture *out = nullptr, int timeout_ms = LOADED_MS);
  // The window's size as the server has it.
  bool window_size(int &w, int &h) const;
  // The window's pixels, w 0 when they cannot be read.
  picture grab() const;
  // Polls grab() until pred holds or timeout_ms passes; the last picture goes to out.
  template <class Pred>
  bool wait_for(Pred pred, int timeout_ms, picture *out = nullptr) const;
  // The same until the steady clock (now_ms) reaches end, a deadline already scaled.
  template <class Pred>
  bool wait_until(Pred pred, int64_t end, picture *out = nullptr) const;
  // Waits until the game has drawn its window (a picture not all black, as first_frame) and
  // the picture has then not changed for quiet_ms, bounded by timeout_ms. A pause, not a
  // frame: a busy machine may hold back the next frame for longer than quiet_ms, so a test
  // judges the frame it waits for (wait_for), never whatever settle returns.
  bool settle(int quiet_ms, int timeout_ms = LOADED_MS, picture *out = nullptr) const;

  // Focuses the window (xdotool windowfocus --sync) then sends the keys, each pressed and
  // released, with delay_ms between them: xdotool key names ("Return", "space", "Left", "q").
  bool keys(const std::vector<std::string> &names, int delay_ms = 30) const;
  bool key(const std::string &name) const { return keys({name}); }
  bool key_down(const std::string &name) const;
  bool key_up(const std::string &name) const;
  // Sends WM_DELETE_WINDOW to the window, as a window manager's close button does.
  bool close_window() const;

  // Waits for the game to end by itself: its exit status, or -1 after timeout_ms, when it is
  // killed. Either way it no longer runs afterwards.
  int wait_exit(int timeout_ms = LOADED_MS);
  std::string out() const;  // what it wrote on standard output so far
  std::string err() const;
};

// The run every start-up case that gets a window must survive, on a game already started: the
// window comes within timeout_ms, Return starts a game and Space drops its first piece (one
// lock draws the sprites, the layers and the panel from the data files), the picture
// settles, q ends the program, and it exits with status 0 within timeout_ms. "" when all
// that happened, else what did not; the caller judges the streams.
std::string play_one_lock(game &g, int timeout_ms = LOADED_MS);

// Milliseconds on a steady clock, and a sleep.
int64_t now_ms();
void sleep_ms(int ms);

// Runs job(i) once for every i below count, `workers` at a time on threads of their own, in no
// set order; prints how many ran in how long. Xlib is made safe for threads first, so that
// each job may watch an X server of its own. A job that needs one per thread keeps it in a
// thread_local.
void run_parallel(size_t count, unsigned workers, const std::function<void(size_t)> &job);
// One worker per core, at most 8: how many games the machine runs at once without starving.
unsigned parallel_workers();

template <class Pred>
bool game::wait_for(Pred pred, int timeout_ms, picture *out) const {
  return wait_until(pred, now_ms() + time_limit(timeout_ms), out);
}

template <class Pred>
bool game::wait_until(Pred pred, int64_t end, picture *out) const {
  for (;;) {
    picture p = grab();
    bool ok = p.w > 0 && pred(p);
    if (out) *out = p;
    if (ok) return true;
    if (now_ms() >= end) return false;
    sleep_ms(10);
  }
}
