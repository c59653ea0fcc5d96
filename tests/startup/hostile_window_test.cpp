// hostile_window_test.cpp -- the real norvu under Xvfb with hostile surroundings: standard
// streams closed at start, pictures that load with libpng's warnings or see-through parts, and
// the wipe of a see-through well when the next game starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/state.h"
#include "hostile_files.h"
#include "xharness.h"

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
std::string keyed_well() { return keyed_png(chequered_well(), 255, 0, 255); }

/* ---- Files that load all the same: the game plays and q ends it with status 0. */

struct loads {
  const char *name;
  std::string file, content;
};
void PrintTo(const loads &c, std::ostream *os) { *os << c.name; }

struct StillLoads : ::testing::TestWithParam<loads> {};

TEST_P(StillLoads, PlaysAndEndsWithStatusZeroOnQ) {
  const loads &c = GetParam();
  scratch_dir dir;
  dir.write(c.file, c.content);
  xserver x;
  ASSERT_TRUE(x.start()) << "Xvfb did not start: " << x.log;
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
                      loads{"BackColourKeyed", "back.png", keyed_well()}),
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

struct ClosedStreams : ::testing::TestWithParam<closed_streams> {};

TEST_P(ClosedStreams, EndAsWithThemOpen) {
  const closed_streams &c = GetParam();
  scratch_dir dir;
  if (c.content.empty())
    dir.remove(c.file);
  else
    dir.write(c.file, c.content);
  xserver x;
  ASSERT_TRUE(x.start()) << "Xvfb did not start: " << x.log;
  game g(x, dir.path);
  ASSERT_TRUE(
      g.start({}, {"/bin/sh", "-c", std::string("exec \"$0\" ") + c.redirect, NORVU_BINARY}));
  if (c.status == 0)
    EXPECT_EQ(play_one_lock(g), "");
  else
    EXPECT_EQ(g.wait_exit(8000), c.status) << "-1: still running 8 s on, killed";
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
    ::testing::Values(
        closed_streams{"StderrClosedFontMissing", "2>&-", false, true, "pakenham.ttf", "", 1},
        closed_streams{"StderrClosedBackWithAWarning", "2>&-", false, true, "back.png",
                       with_warning("back.png"), 0},
        closed_streams{"StdoutClosedBackMissing", ">&-", true, false, "back.png", "", 1},
        closed_streams{"AllThreeClosedBlocksWithAWarning", "<&- >&- 2>&-", true, true, "blocks.png",
                       with_warning("blocks.png"), 0}),
    [](const auto &info) { return std::string(info.param.name); });

/* ---- The wipe of a see-through well. */

// The well pixels off `start`, outside the box where a fresh piece stands (columns 3 to 6,
// rows 0 to 3): what the last game left behind.
int left_behind(const picture &p, const picture &start) {
  return differing(p, start, 0, 80, WELL_W, WELL_H - 80, QUANT).count +
         differing(p, start, 0, 0, 60, 80, QUANT).count +
         differing(p, start, 140, 0, WELL_W - 140, 80, QUANT).count;
}

struct SeeThroughWell : ::testing::TestWithParam<loads> {};

// Hard drops without a move stack the pieces in the middle until one does not fit. The next
// game's well must be the start screen's again, the new piece aside.
TEST_P(SeeThroughWell, NextGameStartsOnAWipedWell) {
  scratch_dir dir;
  dir.write("back.png", GetParam().content);
  xserver x;
  ASSERT_TRUE(x.start()) << "Xvfb did not start: " << x.log;
  game g(x, dir.path);
  ASSERT_TRUE(g.start());
  ASSERT_TRUE(g.find_window()) << "no window; stdout [" << g.out() << "] stderr [" << g.err()
                               << "]";
  picture start, p;
  ASSERT_TRUE(g.settle(200, 5000, &start));

  ASSERT_TRUE(g.key("Return"));
  bool over = false;
  for (int drop = 0; drop < 60 && !over; drop++) {
    ASSERT_TRUE(g.key("space"));
    g.settle(60, 2000, &p);
    // While a game runs, gravity moves the new piece within 500 ms.
    over = !g.wait_for(
        [&](const picture &q) { return differing(q, p, 0, 0, WELL_W, WELL_H, 0).count > 0; }, 1500);
  }
  ASSERT_TRUE(over) << "60 drops did not end the game";
  g.settle(100, 2000, &p);
  ASSERT_GT(left_behind(p, start), 2000) << "the game over shows no stack";

  ASSERT_TRUE(g.key("Return"));
  bool wiped = g.wait_for(
      [&](const picture &q) {
        return left_behind(q, start) == 0 && differing(q, start, 60, 0, 80, 80, QUANT).count > 0;
      },
      5000, &p);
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

}  // namespace
