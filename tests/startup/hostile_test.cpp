// hostile_test.cpp -- the real norvu on a generated table of hostile data files: every cut of
// both pictures, damaged PNGs, other image formats and odd files under their names. Every run
// is bounded, so a hang or a flood of output fails: a refused file ends with status 1 and its
// one line, a file that still loads gives a window that plays and ends on q with status 0.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "hostile_files.h"
#include "xharness.h"

namespace {

const std::string BLOCKS = "blocks.png", BACK = "back.png";
constexpr int RUN_LIMIT_MS = 6000;  // far beyond a refusal's few milliseconds, even under ASan
constexpr int MAX_LIBPNG_LINES = 5;

/* ---- The table: a file name, what is put there, and how the program must take it. */

using setup_fn = std::function<void(const scratch_dir &)>;

struct hostile {
  std::string name;  // what the case is, as a failure prints it
  std::string file;  // blocks.png or back.png
  setup_fn setup;
  bool loads = false;  // the whole picture is there: the game must start and play
  std::string reason = "";  // a refusal's reason must hold this
};

setup_fn bytes(const std::string &file, const std::string &content) {
  return [=](const scratch_dir &d) { d.write(file, content); };
}

// Every cut of the shipped picture: its first n bytes for each n below its size. A cut that
// keeps all the image data and its checksum, losing only the end marker, still loads.
void add_cuts(std::vector<hostile> &t, const std::string &file) {
  std::string whole = read_asset(file);
  png_chunk idat = find_chunk(whole, "IDAT");
  ASSERT_GT(idat.at, 0u) << file << " has no image data";
  for (size_t n = 0; n < whole.size(); n++)
    t.push_back({file + " cut to " + std::to_string(n) + " bytes", file,
                 bytes(file, whole.substr(0, n)), n >= idat.at + 12 + idat.length});
}

// The shipped picture damaged inside: checksums, the deflate stream, lengths, the size.
void add_damaged_pngs(std::vector<hostile> &t, const std::string &file) {
  std::string whole = read_asset(file);
  png_chunk ihdr = find_chunk(whole, "IHDR"), idat = find_chunk(whole, "IDAT");
  auto flipped = [&](size_t at) {
    std::string s = whole;
    s[at] = static_cast<char>(s[at] ^ 0x55);
    return s;
  };
  auto with_length = [&](size_t at, uint32_t length) {
    std::string s = whole;
    for (int i = 0; i < 4; i++) s[at + i] = static_cast<char>(length >> (24 - 8 * i));
    return s;
  };
  std::string ihdr_data = whole.substr(ihdr.at + 8, 13);
  auto with_size = [&](uint32_t w, uint32_t h) {
    std::string d = ihdr_data;
    for (int i = 0; i < 4; i++) {
      d[i] = static_cast<char>(w >> (24 - 8 * i));
      d[4 + i] = static_cast<char>(h >> (24 - 8 * i));
    }
    return rewrite_chunk(whole, ihdr.at, d);
  };
  std::string idat_data = whole.substr(idat.at + 8, idat.length);
  std::string bad_deflate = idat_data;
  bad_deflate[0] = 0;  // not a zlib stream
  std::string idat_half = idat_data.substr(0, idat_data.size() / 2);
  const std::vector<std::pair<std::string, std::string>> damaged = {
      {"with its header's checksum wrong", flipped(ihdr.at + 12)},
      {"with a wrong checksum on its image data", flipped(idat.at + 8 + idat.length / 2)},
      {"with a stream that is not zlib", rewrite_chunk(whole, idat.at, bad_deflate)},
      {"with half its image data", rewrite_chunk(whole, idat.at, idat_half)},
      {"with an image chunk of 2 GB", with_length(idat.at, 0x7ffffff0u)},
      {"with a chunk length past 2 GB", with_length(idat.at, 0xfffffff0u)},
      {"30000 pixels wide", with_size(30000, 20)},
      {"with no pixels", with_size(0, 0)},
      {"without its image data",
       whole.substr(0, idat.at) + whole.substr(idat.at + 12 + idat.length)},
      {"with a bad signature", flipped(1)},
  };
  for (const auto &[what, content] : damaged)
    t.push_back({file + " " + what, file, bytes(file, content)});
}

// The shipped picture, and an RGBA one, with a header too big for SDL 1.2: refused from the
// header alone, with the limit it breaks, before libpng or SDL allocate the rows. The image
// data is left as it was: it is never decoded.
void add_oversized(std::vector<hostile> &t, const std::string &file) {
  std::string rgb = read_asset(file);
  rgba_picture small{4, 4, std::vector<uint8_t>(64, 200)};
  std::string rgba = rgba_png(small);
  auto with_size = [](const std::string &png, uint32_t w, uint32_t h) {
    png_chunk ihdr = find_chunk(png, "IHDR");
    std::string d = png.substr(ihdr.at + 8, 13);
    for (int i = 0; i < 4; i++) {
      d[i] = static_cast<char>(w >> (24 - 8 * i));
      d[4 + i] = static_cast<char>(h >> (24 - 8 * i));
    }
    return rewrite_chunk(png, ihdr.at, d);
  };
  const struct {
    const char *what;
    std::string content, reason;
  } cases[] = {
      {"16384 pixels wide", with_size(rgb, 16384, 20), "16384 \u00d7 20 is wider than SDL 1.2 allows"},
      {"65536 pixels tall", with_size(rgb, 20, 65536), "20 \u00d7 65536 is taller than SDL 1.2 allows"},
      {"100000 pixels tall", with_size(rgb, 20, 100000), "is taller than SDL 1.2 allows"},
      {"2^31 - 1 pixels each way", with_size(rgb, 0x7fffffff, 0x7fffffff), "is wider than"},
      {"16383 x 65535 RGB", with_size(rgb, 16383, 65535), "more than SDL 1.2 can hold"},
      {"16383 x 65535 RGBA", with_size(rgba, 16383, 65535), "more than SDL 1.2 can hold"},
      {"10923 x 65535 RGBA", with_size(rgba, 10923, 65535), "more than SDL 1.2 can hold"},
  };
  for (const auto &c : cases)
    t.push_back({file + " " + c.what, file, bytes(file, c.content), false, c.reason});
}

// Each foreign format under the .png name: whole, cut, damaged and with junk after its header.
void add_foreign(std::vector<hostile> &t, const std::string &file) {
  std::string ppm = shaded_ppm(120, 20);
  std::vector<std::pair<std::string, std::string>> formats = {{"xcf", xcf_file(120, 20)}};
  for (const char *f : {"xpm", "tiff", "bmp", "gif", "jpg", "ppm"})
    formats.push_back({f, f == std::string("ppm") ? ppm : converted(ppm, f)});
  for (const auto &[format, whole] : formats) {
    if (whole.empty()) {
      t.push_back({file + " as " + format + ": convert could not make it", file, nullptr});
      continue;
    }
    std::string junk(400, '\xa5'), damaged = whole;
    for (size_t i = whole.size() / 3; i < 2 * whole.size() / 3; i += 7) damaged[i] = '\xff';
    const std::vector<std::pair<std::string, std::string>> forms = {
        {"whole", whole},
        {"cut in half", whole.substr(0, whole.size() / 2)},
        {"cut to its first 16 bytes", whole.substr(0, 16)},
        {"damaged in its middle third", damaged},
        {"with junk after its first 32 bytes", whole.substr(0, 32) + junk},
    };
    for (const auto &[form, content] : forms)
      t.push_back({file + " as " + format + ", " + form, file, bytes(file, content)});
  }
}

void add_odd_files(std::vector<hostile> &t, const std::string &file) {
  t.push_back({file + " empty", file, bytes(file, "")});
  t.push_back({file + " a text file", file, bytes(file, "This is not what the name says.\n")});
  t.push_back({file + " a directory", file, [=](const scratch_dir &d) {
                 d.remove(file);
                 mkdir(d.file(file).c_str(), 0755);
               }});
  // Opening a FIFO for reading waits for a writer, which never comes.
  t.push_back({file + " a FIFO without a writer", file, [=](const scratch_dir &d) {
                 d.remove(file);
                 mkfifo(d.file(file).c_str(), 0644);
               }});
  t.push_back({file + " a link to nowhere", file, [=](const scratch_dir &d) {
                 d.remove(file);
                 symlink("no-such-file.png", d.file(file).c_str());
               }});
  t.push_back({file + " a link to /dev/zero", file, [=](const scratch_dir &d) {
                 d.remove(file);
                 symlink("/dev/zero", d.file(file).c_str());
               }});
}

/* ---- One run and its verdict. */

// "" when the run is a refusal of `file`: status 1, one line on standard output naming the
// file and a reason, on standard error at most a few lines of libpng's own; else what is wrong.
std::string refusal_fault(const run_result &r, const std::string &file,
                          const std::string &reason = "") {
  std::ostringstream why;
  if (r.timed_out)
    why << "not ended after " << time_limit(RUN_LIMIT_MS) << " ms; ";
  else if (r.status != 1)
    why << "status " << r.status << "; ";
  std::string prefix = "Could not load " + file + ": ";
  if (!one_line(r.out, prefix)) why << "stdout is not one line \"" << prefix << "<reason>\"; ";
  if (r.out.find(reason) == std::string::npos) why << "the reason does not say " << reason << "; ";
  std::istringstream err(r.err);
  int lines = 0;
  for (std::string line; std::getline(err, line); lines++) {
    if (line.rfind("libpng warning: ", 0) != 0 && line.rfind("libpng error: ", 0) != 0) {
      why << "stderr has a line of its own; ";
      break;
    }
  }
  if (lines > MAX_LIBPNG_LINES) why << lines << " lines on stderr; ";
  if (why.tellp() == 0) return "";
  auto head = [](const std::string &s) { return s.substr(0, 300) + (s.size() > 300 ? "..." : ""); };
  why << "stdout [" << head(r.out) << "] stderr [" << head(r.err) << "]";
  return why.str();
}

// "" when the game starts under its own Xvfb, a game with one lock plays, q ends it with
// status 0 and nothing was printed but libpng's warnings; else what went wrong.
std::string play_fault(const scratch_dir &dir) {
  xserver x;
  if (!x.start()) return "Xvfb did not start: " + x.log;
  game g(x, dir.path);
  if (!g.start()) return "the game did not start";
  std::string fault = play_one_lock(g);
  if (!fault.empty()) return fault;
  if (!only_libpng_warnings(g.err())) return "stderr [" + g.err() + "]";
  if (!g.out().empty()) return "stdout [" + g.out() + "]";
  return "";
}

// The cases of a table of count that this run makes: all of them, or under NORVU_HOSTILE_SAMPLE=N
// (the arm64 phase under qemu, where a whole table takes too long) every Nth, from the first,
// a sample named in the output; the native phases run the whole tables.
std::vector<size_t> cases_to_run(size_t count) {
  const char *text = getenv("NORVU_HOSTILE_SAMPLE");
  size_t step = text && atoi(text) > 1 ? static_cast<size_t>(atoi(text)) : 1;
  std::vector<size_t> picked;
  for (size_t i = 0; i < count; i += step) picked.push_back(i);
  if (step > 1)
    printf("a sample: every %zuth of the %zu cases, %zu in all (NORVU_HOSTILE_SAMPLE=%zu)\n", step,
           count, picked.size(), step);
  return picked;
}

// Runs every case, several at a time, each in its own scratch folder: a refused file under
// the dummy video driver, one that loads under Xvfb. Fails with the name and the fault of
// each case that did not end as it must.
void expect_outcomes(const std::vector<hostile> &table) {
  std::vector<std::string> faults(table.size());
  const std::vector<size_t> picked = cases_to_run(table.size());
  run_parallel(picked.size(), parallel_workers(), [&](size_t k) {
    size_t i = picked[k];
    if (!table[i].setup) {
      faults[i] = "no fixture";
      return;
    }
    scratch_dir dir;
    table[i].setup(dir);
    if (table[i].loads) {
      faults[i] = play_fault(dir);
      return;
    }
    run_result r = run_bounded({NORVU_BINARY}, dir.path, {"SDL_VIDEODRIVER=dummy"}, RUN_LIMIT_MS);
    faults[i] = refusal_fault(r, table[i].file, table[i].reason);
  });
  for (size_t i = 0; i < table.size(); i++) EXPECT_EQ(faults[i], "") << table[i].name;
}

/* ---- Fonts: the shipped one cut and damaged. */

const std::string FONT = "pakenham.ttf";
constexpr unsigned FONT_SEED = 20;  // the byte flips' seed: a failing case's name says its flip

struct font_case {
  std::string name;
  std::string content;
  bool refused = false;  // it must be refused, with a reason that holds `reason`
  std::string reason;
};

// Cuts at every 151st byte and around the start, middle and end of every table.
void add_font_cuts(std::vector<font_case> &t) {
  std::string whole = read_asset(FONT);
  std::set<size_t> cuts;
  for (size_t n = 0; n < whole.size(); n += 151) cuts.insert(n);
  for (const font_table &table : font_tables(whole)) {
    for (size_t n : {table.at - 1, table.at, table.at + 1, table.at + table.length / 2,
                     table.at + table.length - 1}) {
      if (n < whole.size()) cuts.insert(n);
    }
  }
  for (size_t n : cuts)
    t.push_back({FONT + " cut to " + std::to_string(n) + " bytes", whole.substr(0, n), false, ""});
}

// `count` seeded flips of one byte each inside the table `tag`: the byte xor a value 1 to 255.
void add_font_flips(std::vector<font_case> &t, const std::string &tag, int count) {
  std::string whole = read_asset(FONT);
  font_table table{};
  for (const font_table &f : font_tables(whole))
    if (f.tag == tag) table = f;
  ASSERT_GT(table.length, 0u) << FONT << " has no " << tag << " table";
  std::mt19937 rng(FONT_SEED + static_cast<unsigned>(tag[0]));
  for (int i = 0; i < count; i++) {
    size_t at = table.at + rng() % table.length;
    unsigned flip = 1 + rng() % 255;
    std::string damaged = whole;
    damaged[at] = static_cast<char>(damaged[at] ^ flip);
    char name[96];
    snprintf(name, sizeof name, "%s with byte %zu (in %s) xor 0x%02x", FONT.c_str(), at,
             tag.c_str(), flip);
    t.push_back({name, damaged, false, ""});
  }
}

// "" when the run is a refusal of the font: status 1, nothing on standard output, one line
// "Couldn't load NN pt font: <reason>" on standard error; else what is wrong.
std::string font_refusal_fault(int status, const std::string &out, const std::string &err,
                               const font_case &c) {
  std::ostringstream why;
  if (status != 1) why << "status " << status << "; ";
  if (!out.empty()) why << "stdout [" << out.substr(0, 300) << "]; ";
  bool line = one_line(err, "Couldn't load 32 pt font: ") ||
              one_line(err, "Couldn't load 24 pt font: ");
  if (!line) why << "stderr is not one line \"Couldn't load NN pt font: <reason>\"; ";
  if (err.find(c.reason) == std::string::npos) why << "the reason does not say " << c.reason << "; ";
  if (why.tellp() == 0) return "";
  why << "stderr [" << err.substr(0, 600) << "]";
  return why.str();
}

// What font_fault returns for a run whose child never reached exec: no verdict either way.
const std::string NO_VERDICT = "the child never reached exec";

// Runs the font's case under x: the game must either be refused with its line or start,
// play a game to its first lock (which draws the panel) and end on q with status 0, saying
// nothing but, for a title it cannot render, "Shit". "" when it did; else what went wrong.
std::string font_fault(xserver &x, const font_case &c, const std::vector<std::string> &env) {
  scratch_dir dir;
  dir.write(FONT, c.content);
  game g(x, dir.path);
  if (!g.start(env)) return "the game did not start";
  // The window shows its first picture when start-up is over; a refusal ends it before.
  int64_t end = now_ms() + time_limit(RUN_LIMIT_MS);
  bool started = false;
  while (!started && now_ms() < end) {
    int st;
    if (waitpid(g.pid, &st, WNOHANG) == g.pid) {
      g.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      break;
    }
    if (g.window != 0 || g.find_window(50)) {
      picture p = g.grab();
      started = p.w > 0 && bright(p, 0, 0, p.w, p.h, 1).count > 0;
    }
    if (!started) sleep_ms(20);
  }
  if (!started && g.status == -1 && !g.reached_exec()) return NO_VERDICT;
  if (started) {
    if (c.refused) return "it started; it must be refused";
    if (!g.keys({"Return", "space"})) return "xdotool could not send Return, space";
    g.settle(100, 3000);
    if (!g.key("q")) return "xdotool could not send q";
  }
  int status = g.wait_exit(RUN_LIMIT_MS);
  if (status == -1) return "not ended after " + std::to_string(time_limit(RUN_LIMIT_MS)) + " ms";
  if (!started || status != 0) return font_refusal_fault(status, g.out(), g.err(), c);
  if (!g.out().empty() || (g.err() != "" && g.err() != "Shit\n"))
    return "stdout [" + g.out() + "] stderr [" + g.err() + "]";
  return "";
}

// The SDL 1.2 libraries a font case runs on: the system's, and sdl12-compat from its side
// folder where that is installed beside it. Under the sanitizers sdl12-compat runs without the
// leak check, which the system library's runs keep for our code: SDL 2 under it leaves libdbus's
// buffers and a block of Mesa's driver (brought in by its window), unloaded by the time leaks
// are listed, so that only a full unwinding of every allocation, too slow here, could name it.
std::vector<std::pair<std::string, std::vector<std::string>>> sdl_libraries() {
  std::vector<std::pair<std::string, std::vector<std::string>>> libs = {
      {"the system's SDL 1.2", {"LD_LIBRARY_PATH"}}};
  if (access(NORVU_SDL12COMPAT_DIR "/libSDL-1.2.so.0", R_OK) == 0) {
    std::vector<std::string> env = {"LD_LIBRARY_PATH=" NORVU_SDL12COMPAT_DIR};
    if (const char *asan = getenv("ASAN_OPTIONS"))
      env.push_back(std::string("ASAN_OPTIONS=") + asan + ":detect_leaks=0");
    libs.push_back({"sdl12-compat", env});
  }
  return libs;
}

// Every case on every library, several at a time, each worker with an X server of its own.
void expect_font_outcomes(const std::vector<font_case> &table) {
  auto libs = sdl_libraries();
  const std::vector<size_t> picked = cases_to_run(table.size());
  size_t runs = picked.size() * libs.size();
  std::vector<std::string> faults(runs);
  run_parallel(runs, parallel_workers(), [&](size_t i) {
    thread_local xserver x;
    thread_local bool up = x.start();
    const font_case &c = table[picked[i / libs.size()]];
    const std::vector<std::string> &env = libs[i % libs.size()].second;
    faults[i] = up ? font_fault(x, c, env) : "Xvfb did not start: " + x.log;
    // Under the emulator such a run is made once more, as run_bounded does (xharness.h).
    if (faults[i] == NO_VERDICT && getenv("NORVU_UNDER_EMULATOR")) {
      printf("run once more: the child for %s never reached exec under the emulator\n",
             c.name.c_str());
      fflush(stdout);
      faults[i] = font_fault(x, c, env);
    }
  });
  for (size_t i = 0; i < runs; i++)
    EXPECT_EQ(faults[i], "") << table[picked[i / libs.size()]].name << ", on "
                             << libs[i % libs.size()].first;
}

/* ---- The tables. */

TEST(HostileFiles, CutsAreRefusedUnlessTheWholePictureIsThere) {
  std::vector<hostile> t;
  add_cuts(t, BLOCKS);
  add_cuts(t, BACK);
  expect_outcomes(t);
}

TEST(HostileFiles, DamagedPngsAreRefused) {
  std::vector<hostile> t;
  add_damaged_pngs(t, BLOCKS);
  add_damaged_pngs(t, BACK);
  expect_outcomes(t);
}

TEST(HostileFiles, PicturesTooBigForSdlAreRefusedFromTheirHeader) {
  std::vector<hostile> t;
  add_oversized(t, BLOCKS);
  add_oversized(t, BACK);
  expect_outcomes(t);
}

TEST(HostileFiles, OtherFormatsUnderThePngNamesAreRefused) {
  std::vector<hostile> t;
  add_foreign(t, BLOCKS);
  add_foreign(t, BACK);
  expect_outcomes(t);
}

TEST(HostileFiles, OddFilesAreRefused) {
  std::vector<hostile> t;
  add_odd_files(t, BLOCKS);
  add_odd_files(t, BACK);
  expect_outcomes(t);
}

TEST(HostileFonts, CutsAreRefusedOrPlay) {
  std::vector<font_case> t;
  add_font_cuts(t);
  expect_font_outcomes(t);
}

TEST(HostileFonts, FlippedGlyphOutlinesAreRefusedOrPlay) {
  std::vector<font_case> t;
  add_font_flips(t, "glyf", 160);
  expect_font_outcomes(t);
}

TEST(HostileFonts, FlippedGlyphOffsetsAndMetricsAreRefusedOrPlay) {
  std::vector<font_case> t;
  add_font_flips(t, "loca", 60);
  add_font_flips(t, "hmtx", 60);
  expect_font_outcomes(t);
}

// Glyphs whose outline lies far outside their metrics, each a character the game draws: SDL_ttf
// would write before the text's surface. Each is one flag byte of that glyph in the shipped
// font xor 0xb3, placed from the start of its glyf table (Debian's builds of the font differ in
// the tables before it); a font whose glyphs are not the ones they were found in fails the case.
TEST(HostileFonts, GlyphsDrawnOutsideTheirSurfaceAreRefused) {
  struct flip {
    size_t at;  // from the start of the glyf table
    uint8_t was;
    const char *line;
  };
  const flip flips[] = {
      {3378, 0x03, "Couldn't load 32 pt font: glyph 'O'"},
      {3697, 0x01, "Couldn't load 32 pt font: glyph 'R'"},
      {3985, 0x03, "Couldn't load 32 pt font: glyph 'V'"},
      {3926, 0x03, "Couldn't load 32 pt font: glyph 'U'"},
      {5061, 0x01, "Couldn't load 24 pt font: glyph 'i'"},
      {4668, 0x01, "Couldn't load 24 pt font: glyph 'e'"},
      {1365, 0x01, "Couldn't load 24 pt font: glyph '2'"},
  };
  std::string whole = read_asset(FONT);
  font_table glyf{};
  for (const font_table &f : font_tables(whole))
    if (f.tag == "glyf") glyf = f;
  ASSERT_GT(glyf.length, 0u) << FONT << " has no glyf table";
  std::vector<font_case> t;
  for (const flip &f : flips) {
    size_t at = glyf.at + f.at;
    if (f.at >= glyf.length || static_cast<uint8_t>(whole[at]) != f.was) {
      ADD_FAILURE() << "byte " << f.at << " of " << FONT << "'s glyf table is not 0x" << std::hex
                    << int{f.was} << ": not the glyphs the case was found in";
      continue;
    }
    std::string damaged = whole;
    damaged[at] = static_cast<char>(f.was ^ 0xb3);
    t.push_back({FONT + " with byte " + std::to_string(at) + " damaged", damaged, true, f.line});
  }
  expect_font_outcomes(t);
}

/* ---- Displays that cannot show a window. */

// The launcher from its template, in dir/bin, over a link to the game; its data folder is dir.
std::string launcher_in(const scratch_dir &dir) {
  std::string text = read_file(NORVU_LAUNCHER_IN);
  for (auto [from, to] : {std::pair<std::string, std::string>{"@NORVU_LAUNCHER_TO_DATA@", ".."},
                          {"@NORVU_LAUNCHER_TO_GAME@", "game"},
                          {"@NORVU_SDL12COMPAT@", "/nonexistent/libSDL-1.2.so.0"}}) {
    for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
  }
  mkdir(dir.file("bin").c_str(), 0755);
  write_file(dir.file("bin/norvu"), text);
  chmod(dir.file("bin/norvu").c_str(), 0755);
  symlink(NORVU_BINARY, dir.file("bin/game").c_str());
  return dir.file("bin/norvu");
}

// Lines other libraries print on standard error while SDL looks for a display (SDL 2's
// Wayland driver, through libwayland), none of them the game's.
bool only_library_lines(const std::string &err) {
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("error: XDG_RUNTIME_DIR", 0) != 0) return false;
  return true;
}

// A DISPLAY that names no screen SDL can open: the game must not fall back to drawing text art
// on the terminal or to running with no window, but say so in one line and end with status 1,
// started directly or through the launcher. An empty DISPLAY is the launcher's to refuse.
TEST(HostileStart, UnusableDisplaysEndWithOneLine) {
  xserver x;
  ASSERT_TRUE(x.start()) << "Xvfb did not start: " << x.log;
  const std::string video = "Could not get video mode 200x450: SDL's video driver ";
  const std::string launcher_line = "norvu: needs a graphical display";
  const struct {
    std::string display;
    bool through_launcher;
    std::string line;  // the start of the one line, on standard output or (launcher) error
  } cases[] = {
      {x.name() + ".1", false, video},  {x.name() + ".0junk", false, video},
      {"", false, video},               {x.name() + ".1", true, video},
      {x.name() + ".0junk", true, video}, {"", true, launcher_line},
  };
  for (const auto &c : cases) {
    scratch_dir dir;
    std::vector<std::string> argv = {NORVU_BINARY};
    if (c.through_launcher) argv = {"/bin/sh", launcher_in(dir)};
    run_result r = run_bounded(argv, dir.path, {"DISPLAY=" + c.display, "SDL_VIDEODRIVER"},
                               RUN_LIMIT_MS);
    std::string what = "DISPLAY=\"" + c.display + "\"" +
                       (c.through_launcher ? " through the launcher" : "") + ": stdout [" +
                       r.out.substr(0, 300) + "] stderr [" + r.err.substr(0, 300) + "]";
    EXPECT_FALSE(r.timed_out) << what;
    EXPECT_EQ(r.status, 1) << what;
    const std::string &ours = c.line == video ? r.out : r.err;
    const std::string &other = c.line == video ? r.err : r.out;
    EXPECT_TRUE(one_line(ours, c.line)) << what;
    if (c.line == video) {
      EXPECT_NE(ours.find("shows no window"), std::string::npos) << what;
      EXPECT_TRUE(only_library_lines(other)) << what;
    } else {
      EXPECT_EQ(other, "") << what;
    }
  }
}

// A picture the program may not read. Root reads whatever the mode says, so the program runs
// as nobody, in a folder it may enter, with one picture it may not read.
TEST(HostileFiles, UnreadablePicturesAreRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the game as another user";
  for (const std::string &file : {BLOCKS, BACK}) {
    scratch_dir dir;
    chmod(dir.path.c_str(), 0755);
    for (const char *name : {"blocks.png", "back.png", "pakenham.ttf"})
      chmod(dir.file(name).c_str(), 0644);
    chmod(dir.file(file).c_str(), 0);
    run_result r =
        run_bounded({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", NORVU_BINARY},
                    dir.path, {"SDL_VIDEODRIVER=dummy"}, RUN_LIMIT_MS);
    if (r.status == 127 || r.err.find("setpriv") != std::string::npos)
      GTEST_SKIP() << "setpriv cannot run the game as nobody: " << r.err;
    EXPECT_EQ(refusal_fault(r, file), "") << file << " unreadable";
    EXPECT_NE(r.out.find("Permission denied"), std::string::npos) << r.out;
  }
}

// A dying exit: with SDL's exit handler aborting, as it does when glibc cannot load libgcc_s
// under a tight address-space limit, the C library never flushes a standard stream that is not
// a terminal. The failure line must be out before exit is called.
struct dying_exit {
  const char *name;
  std::string missing, prefix;
  bool on_stdout;
};

TEST(HostileStart, FailureLinesAreOutBeforeAnExitThatDies) {
  const dying_exit cases[] = {
      {"blocks.png missing", BLOCKS, "Could not load blocks.png: ", true},
      {"back.png missing", BACK, "Could not load back.png: ", true},
      {"font missing", "pakenham.ttf", "Couldn't load 32 pt font: ", false},
  };
  std::vector<std::string> env = preload(NORVU_DYING_EXIT);
  env.push_back("SDL_VIDEODRIVER=dummy");
  for (const dying_exit &c : cases) {
    scratch_dir dir;
    dir.remove(c.missing);
    run_result r = run_bounded({NORVU_BINARY}, dir.path, env, RUN_LIMIT_MS);
    EXPECT_EQ(r.status, 128 + SIGABRT) << c.name << ": the exit handler did not die";
    const std::string &line = c.on_stdout ? r.out : r.err;
    EXPECT_EQ(line.substr(0, c.prefix.size()), c.prefix)
        << c.name << ": stdout [" << r.out << "] stderr [" << r.err << "]";
  }
}

}  // namespace
