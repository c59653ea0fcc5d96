// startup_test.cpp -- the real norvu started on bad data files, a bad video driver and a font
// library made to fail: each case prints exactly its one line on its stream and ends with
// status 1, or, for a title that cannot be rendered, plays on and ends with status 0 on q; the
// odd files that still load give a window that plays and ends with status 0 on q; and start-up
// seeds the generator of the pieces from the clock.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "xharness.h"

namespace {

const std::string FONT = "pakenham.ttf", BLOCKS = "blocks.png", BACK = "back.png";

picture asset_png(const std::string &name) {
  picture pic;
  read_png(std::string(NORVU_ASSETS) + "/" + name, pic);
  return pic;
}

// The part (x, y, w, h) of pic, wrapping around its edges where it reaches past them.
picture cut(const picture &pic, int x, int y, int w, int h) {
  picture out{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 3)};
  for (int yy = 0; yy < h; yy++) {
    for (int xx = 0; xx < w; xx++) {
      const uint8_t *p = pic.at((x + xx) % pic.w, (y + yy) % pic.h);
      std::copy(p, p + 3, &out.rgb[(static_cast<size_t>(yy) * w + xx) * 3]);
    }
  }
  return out;
}

/* ---- What a case does to the scratch folder. */

using setup_fn = std::function<void(const scratch_dir &)>;

setup_fn missing(const std::string &name) {
  return [=](const scratch_dir &d) { d.remove(name); };
}
setup_fn empty(const std::string &name) {
  return [=](const scratch_dir &d) { d.write(name, ""); };
}
// The file's first `keep` bytes, or its first half when keep is 0.
setup_fn truncated(const std::string &name, size_t keep = 0) {
  return [=](const scratch_dir &d) {
    std::string bytes = read_file(d.file(name));
    d.write(name, bytes.substr(0, keep ? keep : bytes.size() / 2));
  };
}
setup_fn text_file(const std::string &name) {
  return [=](const scratch_dir &d) { d.write(name, "This is not what the name says.\n"); };
}
setup_fn folder(const std::string &name) {
  return [=](const scratch_dir &d) {
    d.remove(name);
    mkdir(d.file(name).c_str(), 0755);
  };
}
setup_fn png(const std::string &name, std::function<picture()> make, int compression = 6) {
  return [=](const scratch_dir &d) {
    d.remove(name);
    ASSERT_TRUE(write_png(d.file(name), make(), compression));
  };
}
picture one_pixel() { return picture{1, 1, {200, 30, 30}}; }
// A plain picture of w x h, shaded so it compresses but is not one colour.
picture shaded(int w, int h) {
  picture pic{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 3)};
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      uint8_t *p = &pic.rgb[(static_cast<size_t>(y) * w + x) * 3];
      p[0] = static_cast<uint8_t>(40 + x % 64);
      p[1] = static_cast<uint8_t>(40 + y % 64);
      p[2] = 90;
    }
  }
  return pic;
}

/* ---- Start-up lines: each case's one line on its stream, the other stream empty, its status. */

// The shipped font with its horizontal metrics (hmtx) and its glyph locations (loca) zeroed:
// it opens at every size, but every glyph is empty and zero wide, so no text of it can be
// rendered.
setup_fn font_without_glyphs() {
  return [](const scratch_dir &d) {
    std::string ttf = read_file(d.file(FONT));
    auto be = [&](size_t at, int bytes) {
      uint32_t v = 0;
      for (int i = 0; i < bytes; i++) v = v << 8 | static_cast<uint8_t>(ttf.at(at + i));
      return v;
    };
    int zeroed = 0;
    for (uint32_t i = 0, tables = be(4, 2); i < tables; i++) {
      size_t record = 12 + 16 * i;
      std::string tag = ttf.substr(record, 4);
      if (tag != "hmtx" && tag != "loca") continue;
      ttf.replace(be(record + 8, 4), be(record + 12, 4), be(record + 12, 4), '\0');
      zeroed++;
    }
    ASSERT_EQ(zeroed, 2) << FONT << " has no hmtx or no loca table";
    d.write(FONT, ttf);
  };
}

enum stream { STDOUT, STDERR };

struct start_line {
  const char *name;
  setup_fn setup;
  std::vector<std::string> env;  // the run's settings: its video driver, any preload
  stream where;                  // where the line goes
  std::string line;  // its fixed part, SDL's error text following; all of it if it ends in \n
  int status;        // 1: start-up ends there; 0: it goes on, the game plays and q ends it
};

void PrintTo(const start_line &c, std::ostream *os) { *os << c.name; }

const std::string FONT32 = "Couldn't load 32 pt font: ";
const std::vector<std::string> DUMMY = {"SDL_VIDEODRIVER=dummy"};

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const start_line start_lines[] = {
    // "initilize" is the program's own spelling of this one message.
    {"UnknownVideoDriver", [](const scratch_dir &) {}, {"SDL_VIDEODRIVER=no-such-driver"},
     STDERR, "Could not initilize SDL: ", 1},
    {"FontMissing", missing(FONT), DUMMY, STDERR, FONT32, 1},
    {"FontEmpty", empty(FONT), DUMMY, STDERR, FONT32, 1},
    {"FontCutToOneKilobyte", truncated(FONT, 1024), DUMMY, STDERR, FONT32, 1},
    {"FontIsText", text_file(FONT), DUMMY, STDERR, FONT32, 1},
    {"FontIsFolder", folder(FONT), DUMMY, STDERR, FONT32, 1},
    {"FontOpensOnlyAt32Points", [](const scratch_dir &) {}, DUMMY + preload(NORVU_NO_24_PT_FONT),
     STDERR, "Couldn't load 24 pt font: ", 1},
    // The title is left out and the game plays on; the panel's texts are left out too.
    {"TitleCannotBeRendered", font_without_glyphs(), {}, STDERR, "Shit\n", 0},
    // Every other way a picture is refused is a case of the hostile table (hostile_test.cpp).
    {"BlocksMissing", missing(BLOCKS), DUMMY, STDOUT, "Could not load blocks.png: ", 1},
    {"BackMissing", missing(BACK), DUMMY, STDOUT, "Could not load back.png: ", 1},
};

// The line as the case has it: all of it, or its fixed part and some error text.
::testing::AssertionResult is_line(const std::string &got, const std::string &line) {
  bool whole = line.back() == '\n';
  if (whole ? got == line : one_line(got, line)) return ::testing::AssertionSuccess();
  std::string want = whole ? line.substr(0, line.size() - 1) : line + "<error text>";
  return ::testing::AssertionFailure() << "expected \"" << want << "\\n\", got \"" << got << "\"";
}

struct StartUpLine : ::testing::TestWithParam<start_line> {};

TEST_P(StartUpLine, OnItsStreamAloneWithItsStatus) {
  const start_line &c = GetParam();
  scratch_dir dir;
  c.setup(dir);
  std::string out, err;
  if (c.status == 0) {
    xserver x;
    ASSERT_TRUE(x.start()) << xvfb_failure(x);
    game g(x, dir.path);
    ASSERT_TRUE(g.start(c.env));
    EXPECT_EQ(play_one_lock(g), "");
    out = g.out();
    err = g.err();
  } else {
    run_result r = run_bounded({NORVU_BINARY}, dir.path, c.env, 15000);
    ASSERT_FALSE(r.timed_out) << "it started instead; stdout [" << r.out << "] stderr [" << r.err
                              << "]";
    EXPECT_EQ(r.status, 1);
    out = r.out;
    err = r.err;
  }
  const std::string &line = c.where == STDOUT ? out : err;
  const std::string &other = c.where == STDOUT ? err : out;
  EXPECT_TRUE(is_line(line, c.line)) << (c.where == STDOUT ? "on stdout" : "on stderr");
  EXPECT_EQ(other, "") << "on the other stream";
}

INSTANTIATE_TEST_SUITE_P(StartUp, StartUpLine, ::testing::ValuesIn(start_lines),
                         [](const auto &info) { return std::string(info.param.name); });

/* ---- The generator of the pieces. */

// Seeded once at start-up from the clock, so that no two launches play the same pieces.
TEST(StartUp, SeedsTheGeneratorFromTheClock) {
  scratch_dir dir;
  unsigned before = static_cast<unsigned>(time(nullptr));
  run_result r = run_bounded({NORVU_BINARY}, dir.path, DUMMY + preload(NORVU_SEED_RECORD), 15000);
  unsigned after = static_cast<unsigned>(time(nullptr));
  ASSERT_FALSE(r.timed_out) << "start-up never seeded the generator";
  std::string seed = read_file(dir.file("seed.txt"));
  ASSERT_FALSE(seed.empty()) << "status " << r.status << " stdout [" << r.out << "] stderr ["
                             << r.err << "]";
  unsigned long got = std::stoul(seed);
  EXPECT_GE(got, before) << "the seed is not the time at start-up";
  EXPECT_LE(got, after) << "the seed is not the time at start-up";
}

/* ---- Odd files that still load: the game starts, plays and ends on q. */

using look_fn = std::function<void(const game &)>;

struct odd_file {
  const char *name;
  setup_fn setup;
  look_fn look;  // what the start screen must show, if anything particular
  int load_ms;   // how long the window may take to come
};

void PrintTo(const odd_file &c, std::ostream *os) { *os << c.name; }

// back.png is drawn unscaled at (0, 0) after the title. A smaller one leaves the rest of the
// well black and the title in view.
void small_back_shows_black_around_it(const game &g) {
  picture want = cut(asset_png(BACK), 0, 0, 100, 200), p;
  bool shown = g.wait_for(
      [&](const picture &q) { return differing(q, want, 0, 0, 100, 200, 8).count == 0; }, 10000,
      &p);
  ASSERT_TRUE(shown) << "the small back.png never showed at the top-left";
  picture black{200, 450, std::vector<uint8_t>(200 * 450 * 3, 0)};
  EXPECT_EQ(differing(p, black, 100, 0, 100, 400, 8).count, 0) << "right of the picture";
  EXPECT_EQ(differing(p, black, 0, 200, 100, 200, 8).count, 0) << "below the picture";
  EXPECT_GT(bright(p, 0, 400, 200, 50).count, 0) << "no title";
}

// A taller one covers the strip, title and all.
void large_back_covers_the_title(const game &g) {
  picture want = cut(shaded(300, 500), 0, 0, 200, 450), p;
  bool shown = g.wait_for(
      [&](const picture &q) { return differing(q, want, 0, 0, 200, 450, 8).count == 0; }, 10000,
      &p);
  box off = differing(p, want, 0, 0, 200, 450, 8);
  EXPECT_TRUE(shown) << "the window is not the picture's top-left 200 x 450: " << off.count
                     << " px off, first at y " << off.y0;
}

const odd_file odd_files[] = {
    // The first half of the font still opens: its tables are read as glyphs are needed.
    {"FontCutInHalf", truncated(FONT), nullptr, 15000},
    {"BlocksOnePixel", png(BLOCKS, one_pixel), nullptr, 15000},
    // Three tiles of the real strip: the kinds coloured 4 and 5 are wholly transparent.
    {"BlocksStripOfThreeTiles", png(BLOCKS, [] { return cut(asset_png(BLOCKS), 0, 0, 60, 20); }),
     nullptr, 15000},
    // The largest pictures the game has a use for: 500 tiles, 32 wells' pixels.
    {"BlocksVeryLarge", png(BLOCKS, [] { return shaded(10000, 20); }, 1), nullptr, 60000},
    {"BackOnePixel", png(BACK, one_pixel), nullptr, 15000},
    {"BackSmaller", png(BACK, [] { return cut(asset_png(BACK), 0, 0, 100, 200); }),
     small_back_shows_black_around_it, 15000},
    {"BackLarger", png(BACK, [] { return shaded(300, 500); }), large_back_covers_the_title, 15000},
    {"BackVeryLarge", png(BACK, [] { return shaded(1024, 2048); }, 1), nullptr, 60000},
    {"BackOfTheMostPixels", png(BACK, [] { return shaded(1600, 1600); }, 1), nullptr, 60000},
};

struct StillPlays : on_xvfb<::testing::TestWithParam<odd_file>> {};

TEST_P(StillPlays, StartsAGameAndEndsWithStatusZeroOnQ) {
  const odd_file &c = GetParam();
  scratch_dir dir;
  c.setup(dir);
  game g(x, dir.path);
  ASSERT_TRUE(g.start());
  ASSERT_TRUE(g.find_window(c.load_ms))
      << "no window; status " << g.status << " stdout [" << g.out() << "] stderr [" << g.err()
      << "]";
  if (c.look) c.look(g);
  EXPECT_EQ(play_one_lock(g, c.load_ms), "");
  EXPECT_EQ(g.out(), "");
  EXPECT_EQ(g.err(), "");
}

INSTANTIATE_TEST_SUITE_P(StartUp, StillPlays, ::testing::ValuesIn(odd_files),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
