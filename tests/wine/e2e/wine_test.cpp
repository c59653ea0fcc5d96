// wine_test.cpp -- the player's zip: its norvu.exe under wine on a private Xvfb, beside the
// Linux build of the same sources: the missing data files, the start screen, the keys of one
// game and both ways out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "xharness.h"

namespace {

constexpr int WIN_W = 200, WIN_H = 450;  // the game's window
constexpr int CELL = 20, COLS = 10, ROWS = 20;
// The bundled FreeType is newer than Debian's and may set a title edge pixel differently.
constexpr int TITLE_SLACK = 8;

// The zip unpacked once per test program, as a player unpacks it: the folder holding norvu.exe.
const std::string &game_folder() {
  static scratch_dir unpacked;
  static std::string folder;
  if (folder.empty()) {
    run_result r = run_bounded({"cmake", "-E", "tar", "xf", NORVU_WIN_ZIP}, unpacked.path, {}, 60000);
    std::string zip = NORVU_WIN_ZIP;
    std::string name = zip.substr(zip.rfind('/') + 1);
    if (r.status == 0) folder = unpacked.path + "/" + name.substr(0, name.size() - 4);
  }
  return folder;
}

// norvu.exe from the zip under wine, in the build's wine prefix.
std::vector<std::string> wine_norvu() {
  return {"sh", NORVU_WINE_RUN, NORVU_WINEPREFIX, game_folder(), game_folder() + "/norvu.exe"};
}

// Ends the wine server of the prefix and everything it runs: the next test starts on its own
// X server, and wine's helpers must not keep talking to this one.
void end_wine() {
  run_bounded({"wineserver", "-k"}, "", {"WINEPREFIX=" NORVU_WINEPREFIX}, 15000);
}

// A Windows line end is CR LF; the same text with LF.
std::string unix_lines(std::string s) {
  std::string out;
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    out += s[i];
  }
  return out;
}

// The names in a folder, one a line, sorted.
std::string listing(const std::string &dir) {
  return run_bounded({"ls", "-A", dir}, "", {}, 10000).out;
}

// wine draws the frame and caption itself (its X11 driver runs unmanaged): the client area
// sits at the bottom, centred, with the side border's width below it.
picture client_area(const picture &p) {
  picture c;
  int border = (p.w - WIN_W) / 2, top = p.h - WIN_H - border;
  if (border < 0 || top < 0) return c;
  c.w = WIN_W;
  c.h = WIN_H;
  c.rgb.resize(static_cast<size_t>(WIN_W) * WIN_H * 3);
  for (int y = 0; y < WIN_H; y++) {
    std::copy_n(p.at(border, top + y), WIN_W * 3, &c.rgb[static_cast<size_t>(y) * WIN_W * 3]);
  }
  return c;
}

// The cells of the well that differ from the same cells of `empty` over most of their area.
using cells = std::set<std::pair<int, int>>;  // (col, row)
cells taken_cells(const picture &p, const picture &empty) {
  cells taken;
  for (int row = 0; row < ROWS; row++) {
    for (int col = 0; col < COLS; col++) {
      if (differing(p, empty, col * CELL, row * CELL, CELL, CELL, QUANT).count > CELL * CELL / 2) {
        taken.insert({col, row});
      }
    }
  }
  return taken;
}

std::string show(const cells &c) {
  std::string s;
  for (auto [col, row] : c) s += "(" + std::to_string(col) + "," + std::to_string(row) + ") ";
  return s.empty() ? "none" : s;
}

// A piece's shape: its cells moved to the top-left corner of their bounding box.
cells shape_of(const cells &c) {
  int c0 = COLS, r0 = ROWS;
  for (auto [col, row] : c) c0 = std::min(c0, col), r0 = std::min(r0, row);
  cells s;
  for (auto [col, row] : c) s.insert({col - c0, row - r0});
  return s;
}
int left_col(const cells &c) {
  int c0 = COLS;
  for (auto [col, row] : c) c0 = std::min(c0, col);
  return c0;
}
bool in_rows(const cells &c, int r0, int r1) {
  return std::all_of(c.begin(), c.end(), [&](auto cell) { return cell.second >= r0 && cell.second <= r1; });
}
bool is_square(const cells &c) { return shape_of(c) == cells{{0, 0}, {0, 1}, {1, 0}, {1, 1}}; }

struct Wine : ::testing::Test {
  xserver x;

  void SetUp() override {
    ASSERT_FALSE(game_folder().empty()) << "could not unpack " NORVU_WIN_ZIP;
    end_wine();  // none left over from another test tree's runs, on another X server
    ASSERT_TRUE(x.start()) << "Xvfb did not start: " << x.log;
  }
  void TearDown() override { end_wine(); }

  // Starts g, waits for its window and for the picture to hold still; the client area.
  picture start(game &g, const std::vector<std::string> &argv, int timeout_ms) {
    picture p;
    EXPECT_TRUE(g.start({}, argv));
    if (!g.find_window(timeout_ms)) {
      ADD_FAILURE() << "no window captioned Norvu; status " << g.status << " stdout ["
                    << g.out() << "] stderr [" << g.err() << "]";
      return p;
    }
    EXPECT_TRUE(g.settle(300, 15000, &p));
    return argv.empty() ? p : client_area(p);
  }
  // The client area once the picture holds still.
  picture now(const game &g) {
    picture p;
    g.settle(150, 5000, &p);
    return client_area(p);
  }
};

// Each data file missing in turn: the Linux build's line on the Linux build's stream, exit
// status 1, and nothing left in the working folder.
struct MissingFile : Wine, ::testing::WithParamInterface<const char *> {};

TEST_P(MissingFile, SameLineSameStreamAsOnLinuxStatusOneNothingWritten) {
  scratch_dir dir;
  dir.remove(GetParam());
  // SDL's redirection of the streams would write stdout.txt and stderr.txt beside the program.
  std::string before = listing(dir.path), beside_exe = listing(game_folder());
  std::vector<std::string> env = {"DISPLAY=" + x.name(), "SDL_VIDEODRIVER"};
  run_result linux_run = run_bounded({NORVU_BINARY}, dir.path, env, 30000);
  run_result win = run_bounded(wine_norvu(), dir.path, env, 60000);

  ASSERT_EQ(linux_run.status, 1) << "stdout [" << linux_run.out << "] stderr [" << linux_run.err << "]";
  std::string line = linux_run.out + linux_run.err;
  ASSERT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
  EXPECT_EQ(win.status, 1);
  EXPECT_EQ(unix_lines(win.out), linux_run.out) << "standard output";
  EXPECT_EQ(unix_lines(win.err), linux_run.err) << "standard error";
  EXPECT_EQ(listing(dir.path), before) << "files written in the working folder";
  EXPECT_EQ(listing(game_folder()), beside_exe) << "files written beside norvu.exe";
}

INSTANTIATE_TEST_SUITE_P(Each, MissingFile,
                         ::testing::Values("blocks.png", "back.png", "pakenham.ttf"),
                         [](const auto &info) {
                           std::string n = info.param;
                           return n.substr(0, n.find('.'));
                         });

// The start screen is the Linux build's, pixel for pixel within the quantisation, but for a
// few edge pixels of the title.
TEST_F(Wine, StartScreenIsTheLinuxOne) {
  scratch_dir linux_dir, win_dir;
  picture linux_screen, win_screen;
  {
    game g(x, linux_dir.path);
    linux_screen = start(g, {}, 15000);
    ASSERT_EQ(linux_screen.w, WIN_W);
    ASSERT_TRUE(g.key("q"));
    EXPECT_EQ(g.wait_exit(), 0);
  }
  game g(x, win_dir.path);
  win_screen = start(g, wine_norvu(), 60000);
  ASSERT_EQ(win_screen.w, WIN_W) << "window not as wine draws it";
  save_screenshot(linux_screen, "wine-start-linux");
  save_screenshot(win_screen, "wine-start-windows");

  box title = bright(linux_screen, 0, 400, WIN_W, WIN_H - 400);
  ASSERT_GT(title.count, 0) << "no title on the Linux start screen";
  box off = differing(win_screen, linux_screen, 0, 0, WIN_W, WIN_H, QUANT);
  box off_title = differing(win_screen, linux_screen, title.x0, title.y0, title.x1 - title.x0,
                            title.y1 - title.y0, QUANT);
  std::printf("off the Linux picture: %s (title's box %s)\n", show(off).c_str(), show(title).c_str());
  EXPECT_EQ(off.count, off_title.count) << "differing outside the title's box: " << show(off)
                                        << "; the title's box: " << show(title);
  EXPECT_LE(off_title.count, TITLE_SLACK) << "in the title: " << show(off_title);

  ASSERT_TRUE(g.key("q"));
  EXPECT_EQ(g.wait_exit(30000), 0);
}

// Return starts a game, Left moves the piece one column, Up turns it, Space drops it to the
// floor and the next piece appears; q ends the program with status 0 and nothing printed.
TEST_F(Wine, KeysPlayAGameAndQEndsIt) {
  scratch_dir dir;
  game g(x, dir.path);
  picture empty = start(g, wine_norvu(), 60000);
  ASSERT_EQ(empty.w, WIN_W);

  ASSERT_TRUE(g.key("Return"));
  ASSERT_TRUE(g.wait_for([&](const picture &raw) { return taken_cells(client_area(raw), empty).size() == 4; },
                         10000));
  cells piece = taken_cells(now(g), empty);
  ASSERT_EQ(piece.size(), 4u) << show(piece);
  EXPECT_TRUE(in_rows(piece, 0, 3)) << show(piece);

  ASSERT_TRUE(g.key("Left"));
  // Gravity may move it down meanwhile: the shape and the column tell the shift.
  ASSERT_TRUE(g.wait_for([&](const picture &raw) {
    cells c = taken_cells(client_area(raw), empty);
    return c.size() == 4 && left_col(c) == left_col(piece) - 1;
  }, 5000)) << "from " << show(piece);
  cells moved = taken_cells(now(g), empty);
  EXPECT_EQ(shape_of(moved), shape_of(piece)) << show(piece) << "-> " << show(moved);
  EXPECT_EQ(left_col(moved), left_col(piece) - 1) << show(piece) << "-> " << show(moved);

  // A square looks the same turned: Up is tried on the first piece that is not one.
  cells floor;  // the settled cells so far
  for (int tries = 0; is_square(moved) && tries < 8; tries++) {
    cells before = taken_cells(now(g), empty);
    ASSERT_TRUE(g.key("space"));
    ASSERT_TRUE(g.wait_for([&](const picture &raw) {
      return taken_cells(client_area(raw), empty).size() == before.size() + 4;
    }, 5000));
    cells all = taken_cells(now(g), empty);
    moved.clear();
    for (auto c : all) {
      if (!before.count(c) && c.second <= 3) moved.insert(c);
    }
    floor = cells(all.begin(), all.end());
    for (auto c : moved) floor.erase(c);
  }
  ASSERT_FALSE(is_square(moved)) << "only squares came";

  ASSERT_TRUE(g.key("Up"));
  ASSERT_TRUE(g.wait_for([&](const picture &raw) {
    cells c = taken_cells(client_area(raw), empty);
    for (auto f : floor) c.erase(f);
    return c.size() == 4 && shape_of(c) != shape_of(moved);
  }, 5000)) << "not turned: " << show(moved);

  cells before = taken_cells(now(g), empty);
  ASSERT_TRUE(g.key("space"));
  ASSERT_TRUE(g.wait_for([&](const picture &raw) {
    return taken_cells(client_area(raw), empty).size() == before.size() + 4;
  }, 5000)) << "before the drop: " << show(before);
  cells after = taken_cells(now(g), empty);
  cells fresh, landed;
  for (auto c : after) {
    if (floor.count(c)) continue;
    (c.second <= 3 ? fresh : landed).insert(c);
  }
  EXPECT_EQ(fresh.size(), 4u) << "the next piece: " << show(after);
  EXPECT_EQ(landed.size(), 4u) << show(after);
  // It rests on the floor or on a piece settled before.
  EXPECT_TRUE(std::any_of(landed.begin(), landed.end(), [&](auto c) {
    return c.second == ROWS - 1 || floor.count({c.first, c.second + 1});
  })) << "not on the floor: " << show(landed);

  ASSERT_TRUE(g.key("q"));
  EXPECT_EQ(g.wait_exit(30000), 0);
  EXPECT_EQ(g.out(), "");
  EXPECT_EQ(g.err(), "");
}

// Closing the window, as a window manager's close button does, ends it with status 0.
TEST_F(Wine, ClosingTheWindowEndsItWithStatusZero) {
  scratch_dir dir;
  game g(x, dir.path);
  picture screen = start(g, wine_norvu(), 60000);
  ASSERT_EQ(screen.w, WIN_W);
  ASSERT_TRUE(g.close_window());
  EXPECT_EQ(g.wait_exit(30000), 0);
  EXPECT_EQ(g.out(), "");
  EXPECT_EQ(g.err(), "");
}

}  // namespace
