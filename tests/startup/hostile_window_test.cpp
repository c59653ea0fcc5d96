// hostile_window_test.cpp -- the real norvu under Xvfb with hostile surroundings: standard
// streams closed at start, pictures that load with libpng's warnings or see-through parts, and
// the wipe of a see-through well when the next game starts.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "game/state.h"
#include "hostile_files.h"
#include "xharness.h"

// From Xlib, whose macros clash with GoogleTest's names.
extern "C" {
int XCloseDisplay(Display *);
int XKillClient(Display *, unsigned long);
int XDestroyWindow(Display *, unsigned long);
int XSync(Display *, int);
int XQueryTree(Display *, unsigned long, unsigned long *, unsigned long *, unsigned long **,
               unsigned int *);
int XFree(void *);
}

namespace {

// The shipped picture with its sRGB chunk's checksum wrong: libpng warns and reads on.
std::string with_warning(const std::string &name) {
  std::string png = read_asset(name);
  png_chunk srgb = find_chunk(png, "sRGB");
  png[srgb.at + 8 + srgb.length] ^= 0x55;
  return png;
}

// A well picture whose squares of 10 x 10 pixels are, like a chessboard's dark ones, see-through.
rgba_picture chequered_well() {
  rgba_picture pic{WELL_W, WELL_H, std::vector<uint8_t>(WELL_W * WELL_H * 4)};
  for (int y = 0; y < WELL_H; y++) {
    for (int x = 0; x < WELL_W; x++) {
      uint8_t *p = &pic.px[(static_cast<size_t>(y) * WELL_W + x) * 4];
      bool clear = (x / 10 + y / 10) % 2 == 1;
      p[0] = clear ? 255 : static_cast<uint8_t>(60 + x / 4);
      p[1] = clear ? 0 : static_cast<uint8_t>(70 + y / 8);
      p[2] = clear ? 255 : 110;
      p[3] = clear ? 0 : 255;
    }
  }
  return pic;
}
std::string alpha_well() { return rgba_png(chequered_well()); }

// An RGB picture of one colour, w x h.
std::string plain_png(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  rgba_picture pic{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
  for (size_t i = 0; i < pic.px.size(); i += 4) {
    pic.px[i] = r;
    pic.px[i + 1] = g;
    pic.px[i + 2] = b;
    pic.px[i + 3] = 255;
  }
  return keyed_png(pic, 0, 0, 1).empty() ? "" : rgba_png(pic);
}
std::string keyed_well() { return keyed_png(chequered_well(), 255, 0, 255); }

/* ---- Files that load all the same: the game plays and q ends it with status 0. */

struct loads {
  const char *name;
  std::string file, content;
};
void PrintTo(const loads &c, std::ostream *os) { *os << c.name; }

struct StillLoads : on_xvfb<::testing::TestWithParam<loads>> {};

TEST_P(StillLoads, PlaysAndEndsWithStatusZeroOnQ) {
  const loads &c = GetParam();
  scratch_dir dir;
  dir.write(c.file, c.content);
  game g(x, dir.path);
  ASSERT_TRUE(g.start());
  EXPECT_EQ(play_one_lock(g), "");
  EXPECT_EQ(g.out(), "");
  // Only libpng's warnings may come out, nothing of the game's own.
  EXPECT_TRUE(only_libpng_warnings(g.err())) << "stderr [" << g.err() << "]";
}

INSTANTIATE_TEST_SUITE_P(
    HostileFiles, StillLoads,
    ::testing::Values(loads{"BlocksWithAWarning", "blocks.png", with_warning("blocks.png")},
                      loads{"BackWithAWarning", "back.png", with_warning("back.png")},
                      loads{"BackWithAlpha", "back.png", alpha_well()},
                      loads{"BackColourKeyed", "back.png", keyed_well()},
                      loads{"BlocksOfTheMostTiles", "blocks.png", plain_png(10000, 20, 200, 90, 40)},
                      loads{"BackOfTheMostPixels", "back.png", plain_png(1024, 2500, 40, 60, 90)}),
    [](const auto &info) { return std::string(info.param.name); });

/* ---- Standard streams closed when the program starts. */

struct closed_streams {
  const char *name;
  const char *redirect;  // what the shell closes before it runs the game
  bool out_closed, err_closed;
  std::string file, content;  // one data file replaced ("" content: removed)
  int status;                 // 0: the window comes and q ends it
};
void PrintTo(const closed_streams &c, std::ostream *os) { *os << c.name; }

// Each case runs with SDL_VIDEODRIVER unset and set to x11. Unset, SDL's driver is chosen with
// standard output muted, and that copy takes a free descriptor 2 while the X connection opens;
// named, nothing is muted, and a free descriptor 2 would be the X connection itself.
struct ClosedStreams
    : on_xvfb<::testing::TestWithParam<std::tuple<closed_streams, std::string>>> {};

TEST_P(ClosedStreams, EndAsWithThemOpen) {
  const closed_streams &c = std::get<0>(GetParam());
  const std::string &driver = std::get<1>(GetParam());
  scratch_dir dir;
  if (c.content.empty())
    dir.remove(c.file);
  else
    dir.write(c.file, c.content);
  game g(x, dir.path);
  std::vector<std::string> env;
  if (!driver.empty()) env.push_back("SDL_VIDEODRIVER=" + driver);
  ASSERT_TRUE(
      g.start(env, {"/bin/sh", "-c", std::string("exec \"$0\" ") + c.redirect, NORVU_BINARY}));
  if (c.status == 0)
    EXPECT_EQ(play_one_lock(g), "");
  else
    EXPECT_EQ(g.wait_exit(), c.status) << "-1: still running " << LOADED_MS / 1000 << " s on, killed";
  // The closed stream's line is lost; an open one holds nothing of it.
  if (!c.err_closed) {
    EXPECT_TRUE(only_libpng_warnings(g.err())) << "stderr [" << g.err() << "]";
  }
  if (!c.out_closed) {
    EXPECT_EQ(g.out(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    HostileStart, ClosedStreams,
    ::testing::Combine(
        ::testing::Values(
            closed_streams{"StderrClosedFontMissing", "2>&-", false, true, "pakenham.ttf", "", 1},
            closed_streams{"StderrClosedBackWithAWarning", "2>&-", false, true, "back.png",
                           with_warning("back.png"), 0},
            closed_streams{"StdoutClosedBackMissing", ">&-", true, false, "back.png", "", 1},
            closed_streams{"AllThreeClosedBlocksWithAWarning", "<&- >&- 2>&-", true, true,
                           "blocks.png", with_warning("blocks.png"), 0}),
        ::testing::Values("", "x11")),
    [](const auto &info) {
      const std::string &driver = std::get<1>(info.param);
      return std::string(std::get<0>(info.param).name) +
             (driver.empty() ? "_DriverUnset" : "_Driver" + driver);
    });

/* ---- The wipe of a see-through well. */

// The well pixels off `start`, outside the box where a fresh piece stands (columns 3 to 6,
// rows 0 to 3): what the last game left behind.
int left_behind(const picture &p, const picture &start) {
  return differing(p, start, 0, 80, WELL_W, WELL_H - 80, QUANT).count +
         differing(p, start, 0, 0, 60, 80, QUANT).count +
         differing(p, start, 140, 0, WELL_W - 140, 80, QUANT).count;
}

struct SeeThroughWell : on_xvfb<::testing::TestWithParam<loads>> {};

// Hard drops without a move stack the pieces in the middle until one does not fit. The next
// game's well must be the start screen's again, the new piece aside.
TEST_P(SeeThroughWell, NextGameStartsOnAWipedWell) {
  scratch_dir dir;
  dir.write("back.png", GetParam().content);
  game g(x, dir.path);
  ASSERT_TRUE(g.start());
  picture start, p;
  ASSERT_TRUE(g.first_frame(&start)) << "no start screen; stdout [" << g.out() << "] stderr ["
                                     << g.err() << "]";

  ASSERT_TRUE(g.key("Return"));
  bool over = false;
  for (int drop = 0; drop < 60 && !over; drop++) {
    ASSERT_TRUE(g.key("space"));
    g.settle(60, 2000, &p);
    // While a game runs, gravity moves the new piece within 500 ms, or ten times that on a
    // busy machine; between games nothing moves.
    over = !g.wait_for(
        [&](const picture &q) { return differing(q, p, 0, 0, WELL_W, WELL_H, 0).count > 0; }, 5000);
  }
  ASSERT_TRUE(over) << "60 drops did not end the game";
  p = g.grab();
  ASSERT_GT(left_behind(p, start), 2000) << "the game over shows no stack";

  ASSERT_TRUE(g.key("Return"));
  bool wiped = g.wait_for(
      [&](const picture &q) {
        return left_behind(q, start) == 0 && differing(q, start, 60, 0, 80, 80, QUANT).count > 0;
      },
      LOADED_MS, &p);
  save_screenshot(p, std::string("see-through-next-game-") + GetParam().name);
  EXPECT_TRUE(wiped) << left_behind(p, start) << " pixels of the well differ from the start "
                     << "screen outside the new piece";
  ASSERT_TRUE(g.key("q"));
  EXPECT_EQ(g.wait_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(HostileFiles, SeeThroughWell,
                         ::testing::Values(loads{"Alpha", "back.png", alpha_well()},
                                           loads{"ColourKey", "back.png", keyed_well()}),
                         [](const auto &info) { return std::string(info.param.name); });

/* ---- Grey pictures with a transparent level. */

struct grey_case {
  const char *name;
  std::string file;  // blocks.png or back.png
  int depth;
  int key16 = -1;  // at 16 bits, the transparent level, when not 200 * 257
};
void PrintTo(const grey_case &c, std::ostream *os) { *os << c.name; }

// Every level of the depth, one after the other along the rows (a tile's 20 x 20 pixels hold
// all 256), so that the key is among them. At 16 bits each level is an 8-bit one times 257, so
// that the 8 bits SDL keeps tell the levels apart, but for the one whose high byte is key16's,
// which is key16 itself.
std::vector<uint16_t> grey_levels(int w, int h, int depth, int key16, int &key) {
  int top = depth == 16 ? 255 : (1 << depth) - 1;
  if (depth == 16 && key16 < 0) key16 = 200 * 257;
  std::vector<uint16_t> levels(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      int v = (x + y * 20) % (top + 1);
      if (depth == 16) v = v == key16 >> 8 ? key16 : v * 257;
      levels[static_cast<size_t>(y) * w + x] = static_cast<uint16_t>(v);
    }
  }
  key = depth == 16 ? key16 : (top * 2 + 2) / 3;
  return levels;
}

// The colours of the well and how many pixels show each.
std::map<uint32_t, int> well_colours(const picture &p) {
  std::map<uint32_t, int> count;
  for (int y = 0; y < WELL_H; y++)
    for (int x = 0; x < WELL_W; x++) {
      const uint8_t *c = p.at(x, y);
      count[static_cast<uint32_t>(c[0]) << 16 | c[1] << 8 | c[2]]++;
    }
  return count;
}

// The game started with the files given: its picture once it settles on the start screen, or,
// with `play`, once the first piece stands in the well; w 0 if it did not get there.
picture run_with(const std::vector<std::pair<std::string, std::string>> &files, bool play,
                 std::string &fault) {
  scratch_dir dir;
  for (const auto &[name, content] : files) dir.write(name, content);
  xserver x;
  picture p;
  if (!x.start()) {
    fault = xvfb_failure(x);
    return p;
  }
  game g(x, dir.path);
  if (!g.start() || !g.first_frame(&p)) {
    fault = "no start screen; stdout [" + g.out() + "] stderr [" + g.err() + "]";
    return p;
  }
  if (play) {
    // The new game's first frame: the well with the first piece in it, in one update.
    picture start = p;
    g.key("Return");
    if (!g.wait_for([&](const picture &q) {
          return differing(q, start, 0, 0, WELL_W, WELL_H, 0).count > 0;
        }, LOADED_MS, &p))
      fault = "Return showed no piece";
  }
  g.key("q");
  int status = g.wait_exit();
  if (status != 0 || !g.out().empty() || !g.err().empty()) {
    fault += " status " + std::to_string(status) + " stdout [" + g.out() + "] stderr [" +
             g.err() + "]";
  }
  if (!fault.empty()) p = picture{};
  return p;
}

struct GreyWithKey : ::testing::TestWithParam<grey_case> {};

// The grey picture with a transparent level must look as the same picture stored as RGBA,
// whose alpha is 0 at that level: true greys, the level see-through. For the well that is the
// start screen; for the tiles, whose pieces differ in shape from run to run, the colours of the
// well with the first piece in it, over a well of one colour and with every tile alike.
TEST_P(GreyWithKey, LooksAsTheSamePictureStoredAsRgba) {
  const grey_case &c = GetParam();
  bool tiles = c.file == "blocks.png";
  int w = tiles ? 140 : WELL_W, h = tiles ? 20 : WELL_H, key = 0;
  std::vector<uint16_t> levels = grey_levels(w, h, c.depth, c.key16, key);
  // A tile's black is see-through anyway: with two levels, white must be the one that shows.
  if (tiles && c.depth == 1) key = 0;
  if (tiles) {  // seven tiles alike: the first one's pattern again and again
    for (int y = 0; y < h; y++)
      for (int x = 20; x < w; x++) levels[y * w + x] = levels[y * w + x % 20];
  }
  std::string grey = grey_png(w, h, c.depth, levels, key);
  std::string rgba = rgba_png(rgba_of(w, h, c.depth, levels, key));
  ASSERT_FALSE(grey.empty());
  std::vector<std::pair<std::string, std::string>> with_grey = {{c.file, grey}},
                                                   with_rgba = {{c.file, rgba}};
  if (tiles) {
    std::string well = plain_png(WELL_W, WELL_H, 30, 90, 160);
    with_grey.push_back({"back.png", well});
    with_rgba.push_back({"back.png", well});
  }
  std::string fault;
  picture seen = run_with(with_grey, tiles, fault);
  ASSERT_GT(seen.w, 0) << "with the grey picture: " << fault;
  picture expected = run_with(with_rgba, tiles, fault);
  ASSERT_GT(expected.w, 0) << "with the RGBA picture: " << fault;
  save_screenshot(seen, std::string("grey-key-") + c.name);
  if (tiles) {
    EXPECT_EQ(well_colours(seen), well_colours(expected))
        << "the well's colours with the first piece differ";
    EXPECT_GE(well_colours(seen).size(), 2u) << "no piece to be seen";
  } else {
    box off = differing(seen, expected, 0, 0, WELL_W, WELL_H, QUANT);
    EXPECT_EQ(off.count, 0) << "pixels off the RGBA picture's: " << show(off);
  }
}

INSTANTIATE_TEST_SUITE_P(
    HostileFiles, GreyWithKey,
    ::testing::Values(grey_case{"Back1", "back.png", 1}, grey_case{"Back2", "back.png", 2},
                      grey_case{"Back4", "back.png", 4}, grey_case{"Back8", "back.png", 8},
                      grey_case{"Back16", "back.png", 16}, grey_case{"Blocks1", "blocks.png", 1},
                      grey_case{"Blocks2", "blocks.png", 2}, grey_case{"Blocks4", "blocks.png", 4},
                      grey_case{"Blocks8", "blocks.png", 8},
                      grey_case{"Blocks16", "blocks.png", 16},
                      // Keys whose two bytes differ: the key is the high byte, as the pixels'.
                      grey_case{"Back16KeyC800", "back.png", 16, 0xc800},
                      grey_case{"Back16Key00C8", "back.png", 16, 0x00c8},
                      grey_case{"Blocks16KeyC800", "blocks.png", 16, 0xc800},
                      grey_case{"Blocks16Key00C8", "blocks.png", 16, 0x00c8}),
    [](const auto &info) { return std::string(info.param.name); });

// A 16-bit RGB well keyed on the colour of its see-through squares, with a band in the colour
// whose high bytes are the key's low bytes: the keyed squares see-through and the band opaque,
// as in the RGBA picture. Each channel's low byte is its high byte xor low_xor: with 0xc8, the
// key (200, 0, 200) is stored as 0xc800, 0x00c8, 0xc800, one byte of each channel 0.
TEST(HostileFiles, SixteenBitColourKeyLooksAsTheSamePictureStoredAsRgba) {
  const struct {
    const char *name;
    uint8_t r, g, b, low_xor;
  } keys[] = {{"magenta", 255, 0, 255, 0x5a}, {"c800-00c8-c800", 200, 0, 200, 0xc8}};
  for (const auto &k : keys) {
    SCOPED_TRACE(k.name);
    rgba_picture pic = chequered_well();
    for (int y = 0; y < WELL_H; y++) {
      for (int x = 0; x < WELL_W; x++) {
        uint8_t *p = &pic.px[(static_cast<size_t>(y) * WELL_W + x) * 4];
        bool band = y >= 100 && y < 140;
        if (!band && p[3] != 0) continue;
        p[0] = band ? k.r ^ k.low_xor : k.r;
        p[1] = band ? k.g ^ k.low_xor : k.g;
        p[2] = band ? k.b ^ k.low_xor : k.b;
        p[3] = band ? 255 : 0;
      }
    }
    std::string fault;
    picture seen =
        run_with({{"back.png", keyed_rgb16_png(pic, k.r, k.g, k.b, k.low_xor)}}, false, fault);
    ASSERT_GT(seen.w, 0) << "with the 16-bit picture: " << fault;
    picture expected = run_with({{"back.png", rgba_png(pic)}}, false, fault);
    ASSERT_GT(expected.w, 0) << "with the RGBA picture: " << fault;
    save_screenshot(seen, std::string("rgb16-key-") + k.name);
    box off = differing(seen, expected, 0, 0, WELL_W, WELL_H, QUANT);
    EXPECT_EQ(off.count, 0) << "pixels off the RGBA picture's: " << show(off);
  }
}

/* ---- The X display or the window lost. */

// The window SDL draws into is a child of the top-level one on the classic SDL 1.2, the
// top-level one itself on sdl12-compat: INNER_WINDOW_DESTROYED destroys that one alone.
enum x_loss { SERVER_KILLED, CLIENT_KILLED, WINDOW_DESTROYED, INNER_WINDOW_DESTROYED };

// The first child of the game's top-level window, or that window when it has none.
unsigned long drawn_window(const game &g) {
  unsigned long root = 0, parent = 0, *children = nullptr, found = g.window;
  unsigned int count = 0;
  if (XQueryTree(g.x.dpy, g.window, &root, &parent, &children, &count) && count > 0)
    found = children[0];
  if (children) XFree(children);
  return found;
}

struct lost_x {
  const char *name;
  x_loss how;
  bool mid_game;
  bool at_once = false;  // as soon as the window is there, while start-up draws into it
};
void PrintTo(const lost_x &c, std::ostream *os) { *os << c.name; }

struct LostX : on_xvfb<::testing::TestWithParam<lost_x>> {};

// However the display or the window goes, while start-up still draws into the window, at the
// start screen or in a game, the game ends at once with status 1 and one line of its own, never
// spinning on the dead connection. At the start screen the game draws nothing that an X error
// could answer: only the watch of the window's destruction ends it there (sdl12-compat's SDL 2
// may meet the window's absence first, with an X error of its own request).
TEST_P(LostX, EndsWithOneLineAndStatusOne) {
  const lost_x &c = GetParam();
  scratch_dir dir;
  game g(x, dir.path);
  ASSERT_TRUE(g.start());
  if (c.at_once) {
    ASSERT_TRUE(g.find_window()) << "no window; stdout [" << g.out() << "] stderr [" << g.err()
                                 << "]";
  } else {
    ASSERT_TRUE(g.first_frame()) << "no start screen; stdout [" << g.out() << "] stderr ["
                                 << g.err() << "]";
  }
  if (c.mid_game) {
    ASSERT_TRUE(g.keys({"Return", "Left"}));
    sleep_ms(600);  // a gravity step or more
  }
  int64_t start = now_ms();
  if (c.how == SERVER_KILLED) {
    XCloseDisplay(x.dpy);  // this process's connection must not die with the server
    x.dpy = nullptr;
    kill(x.pid, SIGKILL);
  } else {
    if (c.how == CLIENT_KILLED)
      XKillClient(x.dpy, g.window);
    else
      XDestroyWindow(x.dpy, c.how == INNER_WINDOW_DESTROYED ? drawn_window(g) : g.window);
    XSync(x.dpy, 0);
  }
  int status = g.wait_exit();
  printf("ended %lld ms after the loss\n", static_cast<long long>(now_ms() - start));
  EXPECT_EQ(status, 1) << "-1: still running " << LOADED_MS / 1000 << " s on, killed; stderr ["
                       << g.err() << "]";
  EXPECT_EQ(g.out(), "");
  std::string err = g.err();
  const char *lines[] = {"Lost the connection to the X display ", "The game's window was destroyed",
                         "X error on the game's window: "};
  bool ours = std::any_of(std::begin(lines), std::end(lines),
                          [&](const char *l) { return err.rfind(l, 0) == 0; });
  EXPECT_TRUE(ours && err.find('\n') == err.size() - 1) << "stderr [" << err << "]";
  // A client killed while start-up draws: the classic library's second connection, which
  // draws, may meet the window's end before its first meets the connection's.
  if ((c.how == SERVER_KILLED || c.how == CLIENT_KILLED) && !c.at_once) {
    EXPECT_EQ(err.rfind(lines[0], 0), 0u) << "stderr [" << err << "]";
  }
}

INSTANTIATE_TEST_SUITE_P(
    HostileStart, LostX,
    ::testing::Values(lost_x{"ServerKilledAtTheStartScreen", SERVER_KILLED, false},
                      lost_x{"ServerKilledInAGame", SERVER_KILLED, true},
                      lost_x{"ClientKilledAtTheStartScreen", CLIENT_KILLED, false},
                      lost_x{"ClientKilledInAGame", CLIENT_KILLED, true},
                      lost_x{"WindowDestroyedAtTheStartScreen", WINDOW_DESTROYED, false},
                      lost_x{"WindowDestroyedInAGame", WINDOW_DESTROYED, true},
                      lost_x{"InnerWindowDestroyedAtTheStartScreen", INNER_WINDOW_DESTROYED, false},
                      lost_x{"InnerWindowDestroyedInAGame", INNER_WINDOW_DESTROYED, true},
                      lost_x{"ClientKilledAsItsWindowAppears", CLIENT_KILLED, false, true},
                      lost_x{"WindowDestroyedAsItAppears", WINDOW_DESTROYED, false, true}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
