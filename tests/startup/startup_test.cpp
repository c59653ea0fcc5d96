// startup_test.cpp -- the real norvu started on bad data files and a bad video driver: each
// fatal case prints exactly its one line on its stream and ends with status 1; the odd files
// that still load give a window that plays and ends with status 0 on q.
#include <gtest/gtest.h>
#include <sys/stat.h>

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

/* ---- Files and drivers the program refuses: one line, its stream, status 1. */

enum stream { STDOUT, STDERR };

struct refusal {
  const char *name;
  setup_fn setup;
  std::string driver;    // SDL_VIDEODRIVER for the run
  stream where;          // where the line goes
  std::string prefix;    // the line's fixed part; SDL's error text follows it
  bool libpng_line;      // libpng may add its own "libpng error: ..." line on stderr
};

void PrintTo(const refusal &c, std::ostream *os) { *os << c.name; }

const std::string FONT32 = "Couldn't load 32 pt font: ";
const std::string NO_BLOCKS = "Could not load blocks.png: ";
const std::string NO_BACK = "Could not load back.png: ";

const refusal refusals[] = {
    // "initilize" is the program's own spelling of this one message.
    {"UnknownVideoDriver", [](const scratch_dir &) {}, "no-such-driver", STDERR,
     "Could not initilize SDL: ", false},
    {"FontMissing", missing(FONT), "dummy", STDERR, FONT32, false},
    {"FontEmpty", empty(FONT), "dummy", STDERR, FONT32, false},
    {"FontCutToOneKilobyte", truncated(FONT, 1024), "dummy", STDERR, FONT32, false},
    {"FontIsText", text_file(FONT), "dummy", STDERR, FONT32, false},
    {"FontIsFolder", folder(FONT), "dummy", STDERR, FONT32, false},
    {"BlocksMissing", missing(BLOCKS), "dummy", STDOUT, NO_BLOCKS, false},
    {"BlocksEmpty", empty(BLOCKS), "dummy", STDOUT, NO_BLOCKS, false},
    {"BlocksTruncated", truncated(BLOCKS), "dummy", STDOUT, NO_BLOCKS, true},
    {"BlocksIsText", text_file(BLOCKS), "dummy", STDOUT, NO_BLOCKS, false},
    {"BlocksIsFolder", folder(BLOCKS), "dummy", STDOUT, NO_BLOCKS, false},
    {"BackMissing", missing(BACK), "dummy", STDOUT, NO_BACK, false},
    {"BackEmpty", empty(BACK), "dummy", STDOUT, NO_BACK, false},
    {"BackTruncated", truncated(BACK), "dummy", STDOUT, NO_BACK, true},
    {"BackIsText", text_file(BACK), "dummy", STDOUT, NO_BACK, false},
    {"BackIsFolder", folder(BACK), "dummy", STDOUT, NO_BACK, false},
};

// Exactly one line: the prefix, some error text, the newline, nothing more.
::testing::AssertionResult one_line(const std::string &got, const std::string &prefix) {
  bool ok = got.compare(0, prefix.size(), prefix) == 0 && got.size() > prefix.size() + 1 &&
            got.find('\n') == got.size() - 1;
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected \"" << prefix << "<error text>\\n\", got \""
                                       << got << "\"";
}

struct Refused : ::testing::TestWithParam<refusal> {};

TEST_P(Refused, PrintsOneLineAndEndsWithStatusOne) {
  const refusal &c = GetParam();
  scratch_dir dir;
  c.setup(dir);
  run_result r = run_bounded({NORVU_BINARY}, dir.path, {"SDL_VIDEODRIVER=" + c.driver}, 15000);
  ASSERT_FALSE(r.timed_out) << "it started instead; stdout [" << r.out << "] stderr [" << r.err
                            << "]";
  EXPECT_EQ(r.status, 1);
  const std::string &line = c.where == STDOUT ? r.out : r.err;
  const std::string &other = c.where == STDOUT ? r.err : r.out;
  EXPECT_TRUE(one_line(line, c.prefix)) << (c.where == STDOUT ? "on stdout" : "on stderr");
  if (c.libpng_line && c.where == STDOUT && !other.empty()) {
    EXPECT_TRUE(one_line(other, "libpng error: ")) << "on stderr";
  } else {
    EXPECT_EQ(other, "") << "on the other stream";
  }
}

INSTANTIATE_TEST_SUITE_P(StartUp, Refused, ::testing::ValuesIn(refusals),
                         [](const auto &info) { return std::string(info.param.name); });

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
    {"BlocksVeryLarge", png(BLOCKS, [] { return shaded(8000, 8000); }, 1), nullptr, 60000},
    {"BackOnePixel", png(BACK, one_pixel), nullptr, 15000},
    {"BackSmaller", png(BACK, [] { return cut(asset_png(BACK), 0, 0, 100, 200); }),
     small_back_shows_black_around_it, 15000},
    {"BackLarger", png(BACK, [] { return shaded(300, 500); }), large_back_covers_the_title, 15000},
    {"BackVeryLarge", png(BACK, [] { return shaded(8000, 8000); }, 1), nullptr, 60000},
};

struct StillPlays : ::testing::TestWithParam<odd_file> {};

TEST_P(StillPlays, StartsAGameAndEndsWithStatusZeroOnQ) {
  const odd_file &c = GetParam();
  scratch_dir dir;
  c.setup(dir);
  xserver x;
  ASSERT_TRUE(x.start()) << "Xvfb did not start: " << x.log;
  game g(x, dir.path);
  ASSERT_TRUE(g.start());
  ASSERT_TRUE(g.find_window(c.load_ms))
      << "no window; status " << g.status << " stdout [" << g.out() << "] stderr [" << g.err()
      << "]";
  if (c.look) c.look(g);
  // A game with one lock draws the sprites, the layers and the panel from these files.
  ASSERT_TRUE(g.keys({"Return", "space"}));
  g.settle(100, 5000);
  ASSERT_TRUE(g.key("q"));
  EXPECT_EQ(g.wait_exit(c.load_ms), 0);
  EXPECT_EQ(g.out(), "");
  EXPECT_EQ(g.err(), "");
}

INSTANTIATE_TEST_SUITE_P(StartUp, StillPlays, ::testing::ValuesIn(odd_files),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
