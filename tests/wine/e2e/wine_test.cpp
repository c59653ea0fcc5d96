// wine_test.cpp -- the player's zip: its norvu.exe under wine on a private Xvfb, beside the
// Linux build of the same sources: the missing data files, on their streams or in a box when
// there is no stream, a sample of the hostile ones, the start screen, the keys of one game and
// both ways out.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "hostile_files.h"
#include "xharness.h"

namespace {

constexpr int WIN_W = 200, WIN_H = 450;  // the game's window
// Larger than any frame wine draws around the window (206 x 482 with wine 10's caption).
const std::string SCREEN = "1024x768x24";
// wine starts a program in a second or two; a refusal takes milliseconds more.
constexpr int RUN_LIMIT_MS = 30000;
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

// A Windows program under wine, in the build's wine prefix, finding SDL.dll in the zip.
std::vector<std::string> wine(const std::vector<std::string> &argv) {
  std::vector<std::string> all = {"sh", NORVU_WINE_RUN, NORVU_WINEPREFIX, game_folder()};
  all.insert(all.end(), argv.begin(), argv.end());
  return all;
}
// norvu.exe from the zip, its standard streams those of the caller (redirected, in the tests).
std::vector<std::string> wine_norvu() { return wine({game_folder() + "/norvu.exe"}); }
// norvu.exe in folder as a double-click starts it: through the shell, with no console and no
// streams, in the program's folder.
std::vector<std::string> wine_norvu_without_streams(const std::string &folder) {
  return wine({"start", "/wait", "/unix", folder + "/norvu.exe"});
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
    ASSERT_TRUE(x.start(15000, SCREEN)) << xvfb_failure(x);
  }
  void TearDown() override { end_wine(); }

  // Starts g, waits for its window and for the start screen's first frame in it: the well's
  // picture, back.png, with the title's ink below it (wine draws its frame before the game
  // draws anything, and an undrawn client area is all one colour). The client area.
  picture start(game &g, const std::vector<std::string> &argv, int timeout_ms) {
    picture p, back;
    EXPECT_TRUE(read_png(std::string(NORVU_ASSETS) + "/back.png", back));
    EXPECT_TRUE(g.start({}, argv));
    if (!g.find_window(timeout_ms)) {
      ADD_FAILURE() << "no window captioned Norvu; status " << g.status << " stdout ["
                    << g.out() << "] stderr [" << g.err() << "]";
      return p;
    }
    auto area = [&](const picture &q) { return argv.empty() ? q : client_area(q); };
    bool shown = g.wait_for([&](const picture &q) {
      picture c = area(q);
      return c.w == WIN_W && differing(c, back, 0, 0, back.w, back.h, QUANT).count == 0 &&
             bright(c, 0, back.h, WIN_W, WIN_H - back.h).count > 0;
    }, std::max(timeout_ms, LOADED_MS), &p);
    EXPECT_TRUE(shown) << "no start screen: the well is not back.png, or no title below it";
    return area(p);
  }
  // The client area once the picture holds still.
  picture now(const game &g) {
    picture p;
    g.settle(150, 5000, &p);
    return client_area(p);
  }
};

// The data files, each with the line the game gives when it cannot load it: the stream and
// the words before the reason.
struct data_file {
  const char *name;
  const char *kind;  // how sdl_reason loads it: "picture" or "font"
  bool on_stdout;
  const char *prefix;
};
const data_file DATA_FILES[] = {
    {"blocks.png", "picture", true, "Could not load blocks.png: "},
    {"back.png", "picture", true, "Could not load back.png: "},
    {"pakenham.ttf", "font", false, "Couldn't load 32 pt font: "},
};
void PrintTo(const data_file &f, std::ostream *os) { *os << f.name; }
std::string test_name(const ::testing::TestParamInfo<data_file> &info) {
  std::string n = info.param.name;
  return n.substr(0, n.find('.'));
}

// The reason this build gives for the file in dir (the game's PNG loader over the Windows C
// library, SDL_ttf over the zip's SDL.dll), as sdl_reason prints it under wine; "" when it
// cannot tell. The Linux build's reason may differ: sdl12-compat words its own.
std::string windows_reason(const data_file &f, const std::string &dir) {
  run_result r = run_bounded(wine({NORVU_WIN_REASON, f.kind, f.name}), dir, {"SDL_VIDEODRIVER"},
                             RUN_LIMIT_MS);
  std::string reason = unix_lines(r.out);
  if (r.status != 0 || reason.size() < 2 || reason.find('\n') != reason.size() - 1) return "";
  return reason;
}

// Each data file missing in turn: the line that this build makes of it, on the game's stream
// for that file, exit status 1, and nothing left in the working folder.
struct MissingFile : Wine, ::testing::WithParamInterface<data_file> {};

TEST_P(MissingFile, ItsLineOnItsStreamStatusOneNothingWritten) {
  const data_file &f = GetParam();
  scratch_dir dir;
  dir.remove(f.name);
  // SDL's redirection of the streams would write stdout.txt and stderr.txt beside the program.
  std::string before = listing(dir.path), beside_exe = listing(game_folder());
  std::string reason = windows_reason(f, dir.path);
  ASSERT_NE(reason, "") << "sdl_reason could not say why " << f.name << " is not loaded";
  // With its streams redirected the game shows no box: one would hold it until the limit.
  run_result win = run_bounded(wine_norvu(), dir.path, {"DISPLAY=" + x.name(), "SDL_VIDEODRIVER"},
                               RUN_LIMIT_MS);

  EXPECT_EQ(win.status, 1) << "stdout [" << win.out << "] stderr [" << win.err << "]";
  std::string line = f.prefix + reason;
  EXPECT_EQ(unix_lines(win.out), f.on_stdout ? line : "") << "standard output";
  EXPECT_EQ(unix_lines(win.err), f.on_stdout ? "" : line) << "standard error";
  EXPECT_EQ(listing(dir.path), before) << "files written in the working folder";
  EXPECT_EQ(listing(game_folder()), beside_exe) << "files written beside norvu.exe";
}

INSTANTIATE_TEST_SUITE_P(Each, MissingFile, ::testing::ValuesIn(DATA_FILES), test_name);

// Started as a double-click starts it, with no stream to print on: the line is shown in a box
// captioned Norvu in place of the game's window, and once it is answered the game ends with
// status 1. A picture's line (standard output) and the font's (standard error).
struct FailureBox : Wine, ::testing::WithParamInterface<data_file> {};

TEST_P(FailureBox, ShownWithoutStreamsAndAnsweredStatusOne) {
  const data_file &f = GetParam();
  // The whole game in one folder, as unzipped, less the one file.
  scratch_dir dir;
  dir.remove(f.name);
  for (const char *program : {"norvu.exe", "SDL.dll"})
    ASSERT_TRUE(write_file(dir.file(program), read_file(game_folder() + "/" + program)));
  game g(x, dir.path);
  ASSERT_TRUE(g.start({}, wine_norvu_without_streams(dir.path)));
  // The game's window may show first; the box is the window captioned Norvu that is smaller.
  int w = 0, h = 0;
  int64_t end = now_ms() + RUN_LIMIT_MS;
  while (now_ms() < end && g.status == -1 &&
         !(g.find_window(1000) && g.window_size(w, h) && h < WIN_H))
    sleep_ms(50);
  ASSERT_TRUE(w > 0 && h < WIN_H) << "no box captioned Norvu; window " << w << "x" << h
                                  << ", status " << g.status;
  picture box;
  g.settle(200, 5000, &box);
  std::string shot = f.name;
  save_screenshot(box, "wine-failure-box-" + shot.substr(0, shot.find('.')));
  // Answered as a player answers it: Return on its one button.
  ASSERT_TRUE(g.key("Return"));
  EXPECT_EQ(g.wait_exit(RUN_LIMIT_MS), 1);
  EXPECT_EQ(g.out(), "") << "a stream that was not there";
  EXPECT_EQ(g.err(), "") << "a stream that was not there";
}

INSTANTIATE_TEST_SUITE_P(PictureAndFont, FailureBox,
                         ::testing::Values(DATA_FILES[0], DATA_FILES[2]), test_name);

// A sample of the hostile data files, made as the start-up tests make them: pictures cut at
// several places, damaged inside, of another format under the .png name, empty, or a folder.
// Each is refused as on Linux: status 1 within the time limit, one line "Could not load FILE:
// reason" on standard output, and on standard error at most a few lines of libpng's own.
using setup_fn = std::function<void(const scratch_dir &)>;
struct hostile_case {
  std::string name, file;
  setup_fn setup;  // puts the file in place; empty when it could not be made
};

std::vector<hostile_case> hostile_sample() {
  std::vector<hostile_case> t;
  auto bytes = [](const std::string &file, const std::string &content) -> setup_fn {
    return [=](const scratch_dir &d) { d.write(file, content); };
  };
  std::string bmp = converted(shaded_ppm(120, 20), "bmp");
  for (const std::string file : {"blocks.png", "back.png"}) {
    std::string whole = read_asset(file);
    png_chunk ihdr = find_chunk(whole, "IHDR"), idat = find_chunk(whole, "IDAT");
    if (ihdr.at == 0 || idat.at == 0) {
      t.push_back({file + ": no IHDR or IDAT in the shipped picture", file, nullptr});
      continue;
    }
    // In the signature, after the header, inside the image data, just before its checksum.
    for (size_t n : {size_t{4}, ihdr.at + 12 + ihdr.length, idat.at + 8 + idat.length / 2,
                     idat.at + 8 + idat.length})
      t.push_back({file + " cut to " + std::to_string(n) + " bytes", file, bytes(file, whole.substr(0, n))});
    auto flipped = [&](size_t at) {
      std::string d = whole;
      d[at] = static_cast<char>(d[at] ^ 0x55);
      return d;
    };
    std::string not_zlib = whole.substr(idat.at + 8, idat.length);
    not_zlib[0] = 0;
    t.push_back({file + " with its header's checksum wrong", file,
                 bytes(file, flipped(ihdr.at + 8 + ihdr.length))});
    t.push_back({file + " with a wrong checksum on its image data", file,
                 bytes(file, flipped(idat.at + 8 + idat.length))});
    t.push_back({file + " with a stream that is not zlib", file,
                 bytes(file, rewrite_chunk(whole, idat.at, not_zlib))});
    t.push_back({file + " with a bad signature", file, bytes(file, flipped(1))});
    std::string wide = whole.substr(ihdr.at + 8, 13);  // 16384 x 20: wider than SDL 1.2 allows
    wide.replace(0, 8, std::string("\0\0\x40\0\0\0\0\x14", 8));
    t.push_back({file + " 16384 pixels wide", file, bytes(file, rewrite_chunk(whole, ihdr.at, wide))});
    t.push_back({file + " a BMP picture", file, bmp.empty() ? setup_fn() : bytes(file, bmp)});
    t.push_back({file + " empty", file, bytes(file, "")});
    t.push_back({file + " a folder", file, [=](const scratch_dir &d) {
                   d.remove(file);
                   mkdir(d.file(file).c_str(), 0755);
                 }});
  }
  return t;
}

// "" when the run is a refusal of file; else what is wrong with it.
std::string refusal_fault(const run_result &r, const std::string &file) {
  std::ostringstream why;
  if (r.timed_out)
    why << "not ended after " << RUN_LIMIT_MS << " ms; ";
  else if (r.status != 1)
    why << "status " << r.status << "; ";
  std::string out = unix_lines(r.out), prefix = "Could not load " + file + ": ";
  if (!(out.compare(0, prefix.size(), prefix) == 0 && out.size() > prefix.size() + 1 &&
        out.find('\n') == out.size() - 1))
    why << "stdout is not one line \"" << prefix << "<reason>\"; ";
  std::istringstream err(unix_lines(r.err));
  int lines = 0;
  for (std::string line; std::getline(err, line); lines++) {
    if (line.rfind("libpng warning: ", 0) != 0 && line.rfind("libpng error: ", 0) != 0) {
      why << "stderr has a line of its own; ";
      break;
    }
  }
  if (lines > 5) why << lines << " lines on stderr; ";
  if (why.tellp() == 0) return "";
  why << "stdout [" << r.out.substr(0, 300) << "] stderr [" << r.err.substr(0, 300) << "]";
  return why.str();
}

TEST_F(Wine, HostileFilesAreRefusedAsOnLinux) {
  std::vector<hostile_case> table = hostile_sample();
  std::vector<std::string> faults(table.size());
  // A few at a time: each run starts wine's program loader, which the one wine server shares.
  run_parallel(table.size(), 4, [&](size_t i) {
    if (!table[i].setup) {
      faults[i] = "no fixture";
      return;
    }
    scratch_dir dir;
    table[i].setup(dir);
    auto run = [&] {
      return run_bounded(wine_norvu(), dir.path, {"DISPLAY=" + x.name(), "SDL_VIDEODRIVER"},
                         RUN_LIMIT_MS);
    };
    run_result r = run();
    // Now and then wine reports another status for a program that printed its line and called
    // exit(1): 0 (wine 10), or 137 when the wine server kills it on a slow way out, as the unit
    // tests' preset knows (each seen about once in a few hundred runs, never twice in a row).
    // Such a run is made once more, and the second one is judged.
    bool lost_status = r.status == 0 || r.status == 137;
    if (lost_status && !r.out.empty() && refusal_fault(r, table[i].file) != "") {
      printf("%s: status %d after its line, run once more\n", table[i].name.c_str(), r.status);
      r = run();
    }
    faults[i] = refusal_fault(r, table[i].file);
  });
  for (size_t i = 0; i < table.size(); i++) EXPECT_EQ(faults[i], "") << table[i].name;
}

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
    // The next piece is what stands in rows 0 to 3: it may cover cells the square held there
    // before its drop, so "not there before" would lose those.
    for (auto c : all) {
      if (c.second <= 3) moved.insert(c);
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
