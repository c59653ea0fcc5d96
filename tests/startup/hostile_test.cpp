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
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "hostile_files.h"
#include "x_cut_proxy.h"
#include "xharness.h"

namespace fs = std::filesystem;

namespace {

const std::string BLOCKS = "blocks.png", BACK = "back.png";
constexpr int RUN_LIMIT_MS = 6000;  // far beyond a refusal's few milliseconds, even under ASan
// A run that comes as far as the start screen takes a whole start-up, which on a busy machine
// under ASan can take longer than a refusal's limit: it gets the harness's window deadline.
constexpr int STARTED_LIMIT_MS = LOADED_MS;
constexpr int MAX_LIBPNG_LINES = 5;

/* ---- The table: a file name, what is put there, and how the program must take it. */

using setup_fn = std::function<void(const scratch_dir &)>;

struct hostile {
  std::string name;  // what the case is, as a failure prints it
  std::string file;  // blocks.png or back.png
  setup_fn setup;
  bool loads = false;  // the whole picture is there: the game must start and play
  std::string reason = "";  // when given, a refusal's whole reason
  bool quiet = false;  // a picture that loads must load without a line of libpng's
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

// What SDL_image says when libpng gives up on a picture.
const std::string LIBPNG_GAVE_UP = "Error reading the PNG file.";

// The shipped picture damaged inside: checksums, the deflate stream, lengths, the size. Each
// is refused with the reason of the check that finds the damage first.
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
  const size_t ihdr_crc = ihdr.at + 8 + ihdr.length, idat_crc = idat.at + 8 + idat.length;
  const std::vector<std::tuple<std::string, std::string, std::string>> damaged = {
      {"with its header's checksum wrong", flipped(ihdr_crc), LIBPNG_GAVE_UP},
      // A header that fails its checksum is not read for the size it claims.
      {"with a byte of its height damaged", flipped(ihdr.at + 12), LIBPNG_GAVE_UP},
      {"with a wrong checksum on its image data", flipped(idat_crc), LIBPNG_GAVE_UP},
      {"with a byte of its image data damaged", flipped(idat.at + 8 + idat.length / 2),
       LIBPNG_GAVE_UP},
      {"with a stream that is not zlib", rewrite_chunk(whole, idat.at, bad_deflate),
       LIBPNG_GAVE_UP},
      {"with half its image data", rewrite_chunk(whole, idat.at, idat_half), LIBPNG_GAVE_UP},
      {"with an image chunk of 2 GB", with_length(idat.at, 0x7ffffff0u), LIBPNG_GAVE_UP},
      {"with a chunk length past 2 GB", with_length(idat.at, 0xfffffff0u), LIBPNG_GAVE_UP},
      {"30000 pixels wide", with_size(30000, 20), "30000 \u00d7 20 is wider than SDL 1.2 allows"},
      {"with no pixels", with_size(0, 0), LIBPNG_GAVE_UP},
      {"without its image data",
       whole.substr(0, idat.at) + whole.substr(idat.at + 12 + idat.length), LIBPNG_GAVE_UP},
      {"with a bad signature", flipped(1), "not a PNG image"},
  };
  for (const auto &[what, content, reason] : damaged)
    t.push_back({file + " " + what, file, bytes(file, content), false, reason});
}

// The shipped picture (8-bit RGB), and an RGBA one, with a header too big for SDL 1.2: refused
// from the header alone, with the limit it breaks, before libpng or SDL allocate the rows. The
// image data is left as it was: it is never decoded. The bytes are what SDL would allocate,
// each row padded to a multiple of 4: 10923 x 65534 RGB fits in 2^31 - 1 bytes only unpadded.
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
      {"100000 pixels tall", with_size(rgb, 20, 100000),
       "20 \u00d7 100000 is taller than SDL 1.2 allows"},
      {"2^31 - 1 pixels each way", with_size(rgb, 0x7fffffff, 0x7fffffff),
       "2147483647 \u00d7 2147483647 is wider than SDL 1.2 allows"},
      {"16383 x 65535 RGB", with_size(rgb, 16383, 65535),
       "16383 \u00d7 65535 takes 3221176320 bytes decoded, more than SDL 1.2 can hold"},
      {"16383 x 65535 RGBA", with_size(rgba, 16383, 65535),
       "16383 \u00d7 65535 takes 4294639620 bytes decoded, more than SDL 1.2 can hold"},
      {"10923 x 65535 RGBA", with_size(rgba, 10923, 65535),
       "10923 \u00d7 65535 takes 2863355220 bytes decoded, more than SDL 1.2 can hold"},
      {"10923 x 65534 RGB, too big only with its rows padded", with_size(rgb, 10923, 65534),
       "10923 \u00d7 65534 takes 2147680248 bytes decoded, more than SDL 1.2 can hold"},
  };
  for (const auto &c : cases)
    t.push_back({file + " " + c.what, file, bytes(file, c.content), false, c.reason});
}

// The shipped picture with chunks the game never uses, made to cost: compressed text that
// inflates past libpng's 8 MB limit, hundreds of times over, text and colour profile bombs of
// 64 MB, thousands of times. Each must load as the picture alone does, and without libpng's
// warnings about them, which would come one a chunk.
void add_unused_chunks(std::vector<hostile> &t, const std::string &file) {
  std::string whole = read_asset(file);
  std::string past_limit = zlib_bytes(std::string(8 * 1024 * 1024 + 1024, ' '));
  std::string bomb = zlib_bytes(std::string(64 * 1024 * 1024, 'a'));
  std::string key("Comment\0", 8);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"with 990 zTXt chunks past libpng's limit",
       with_chunks(whole, "zTXt", key + '\0' + past_limit, 990)},
      {"with a 64 MB zTXt bomb", with_chunks(whole, "zTXt", key + '\0' + bomb, 1)},
      {"with a 64 MB iTXt bomb",
       with_chunks(whole, "iTXt", key + std::string("\1\0\0\0", 4) + bomb, 1)},
      {"with a 64 MB iCCP bomb", with_chunks(whole, "iCCP", std::string("icc\0\0", 5) + bomb, 1)},
      {"with 20000 tEXt chunks", with_chunks(whole, "tEXt", key + "words", 20000)},
      {"with 20000 tIME chunks", with_chunks(whole, "tIME", std::string("\x07\xe9\1\2\3\4\5", 7), 20000)},
  };
  for (const auto &[what, content] : cases)
    t.push_back({file + " " + what, file, bytes(file, content), true, "", true});
}

// Pictures SDL 1.2 could hold but the game has no use for, refused from their header with the
// limit they pass: a tile strip of more than 500 tiles' pixels, a background of more than 32
// wells', whatever their shape, colour type or interlacing. Their image data is the shipped
// picture's: it is never decoded.
void add_beyond_use(std::vector<hostile> &t, const std::string &file) {
  std::string whole = read_asset(file);
  auto with_header = [&](uint32_t w, uint32_t h, int colour_type, int interlace) {
    png_chunk ihdr = find_chunk(whole, "IHDR");
    std::string d = whole.substr(ihdr.at + 8, 13);
    for (int i = 0; i < 4; i++) {
      d[i] = static_cast<char>(w >> (24 - 8 * i));
      d[4 + i] = static_cast<char>(h >> (24 - 8 * i));
    }
    d[8] = 8;
    d[9] = static_cast<char>(colour_type);
    d[12] = static_cast<char>(interlace);
    return rewrite_chunk(whole, ihdr.at, d);
  };
  const bool tiles = file == BLOCKS;
  const std::string limit = tiles ? "a tile strip may have 200000 (500 tiles)"
                                  : "a background may have 2560000 (32 times the well's)";
  const struct {
    uint32_t w, h;
    int colour_type, interlace;
  } sizes[] = {
      {tiles ? 10001u : 1024u, tiles ? 20u : 2501u, 2, 0},  // just past the limit
      {tiles ? 100u : 200u, tiles ? 2001u : 12801u, 2, 0},  // as tall, as narrow as the well
      {16383, tiles ? 20u : 200u, 6, 0},  // as wide as SDL 1.2 allows
      {16383, 43690, 2, 0},
      {16383, 43690, 2, 1},
      {16383, 65535, 3, 0},
      {8000, 8000, 0, 0},
  };
  for (const auto &c : sizes) {
    std::string what = file + " " + std::to_string(c.w) + " x " + std::to_string(c.h) +
                       " of colour type " + std::to_string(c.colour_type) +
                       (c.interlace ? ", interlaced" : "");
    t.push_back({what, file, bytes(file, with_header(c.w, c.h, c.colour_type, c.interlace)),
                 false,
                 std::to_string(c.w) + " \xC3\x97 " + std::to_string(c.h) + " is " +
                     std::to_string(uint64_t{c.w} * c.h) + " pixels: " + limit});
  }
}

// Palette pictures whose pixels name colours past their PLTE: damaged, and shown differently by
// the two libraries (black on the classic one, white on sdl12-compat), so refused with the
// index and the palette's size, also where SDL_image would hand back colours (a tRNS of several
// alphas) or a colour key (one transparent entry). The same pictures with every index inside
// their palette play.
void add_palette_indices(std::vector<hostile> &t, const std::string &file) {
  const bool tiles = file == BLOCKS;
  const int w = tiles ? 140 : 200, h = tiles ? 20 : 400;
  const int past_at = w * h / 2 + 3;  // the pixel put past the palette
  auto picture = [&](int colours, int past) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < px.size(); i++) px[i] = static_cast<uint8_t>(i / 7 % colours);
    if (past >= 0) px[past_at] = static_cast<uint8_t>(past);
    return px;
  };
  const struct {
    const char *what;
    int colours, past;  // past: the index put past the palette, -1 for none
    std::string alpha;
  } cases[] = {
      {"one pixel just past a palette of 16", 16, 16, ""},
      {"one pixel far past a palette of 4", 4, 200, ""},
      {"one pixel past a palette of 4 with one transparent entry", 4, 9, std::string("\xff\0", 2)},
      {"one pixel past a palette of 4 with translucent entries", 4, 9, std::string("\0\x80\xff", 3)},
  };
  for (const auto &c : cases) {
    t.push_back({file + " with " + c.what, file,
                 bytes(file, palette_png(w, h, c.colours, picture(c.colours, c.past), c.alpha)),
                 false,
                 "its pixel at (" + std::to_string(past_at % w) + ", " + std::to_string(past_at / w) +
                     ") is colour " + std::to_string(c.past) + " of a palette of " +
                     std::to_string(c.colours)});
    t.push_back({file + " as " + c.what + ", but inside it", file,
                 bytes(file, palette_png(w, h, c.colours, picture(c.colours, -1), c.alpha)), true,
                 "", true});
  }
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
// file and a reason (the reason given, when one is), on standard error at most a few lines of
// libpng's own; else what is wrong.
std::string refusal_fault(const run_result &r, const std::string &file,
                          const std::string &reason = "") {
  std::ostringstream why;
  if (r.timed_out)
    why << "not ended after " << time_limit(RUN_LIMIT_MS) << " ms; ";
  else if (r.status != 1)
    why << "status " << r.status << "; ";
  std::string prefix = "Could not load " + file + ": ";
  if (!one_line(r.out, prefix)) why << "stdout is not one line \"" << prefix << "<reason>\"; ";
  if (!reason.empty() && r.out != prefix + reason + "\n")
    why << "the reason is not \"" << reason << "\"; ";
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
// status 0 and nothing was printed but libpng's warnings (with `quiet`, nothing at all); else
// what went wrong.
std::string play_fault(const scratch_dir &dir, bool quiet) {
  xserver x;
  if (!x.start()) return xvfb_failure(x);
  game g(x, dir.path);
  if (!g.start()) return "the game did not start";
  std::string fault = play_one_lock(g);
  if (!fault.empty()) return fault;
  if (!only_libpng_warnings(g.err()) || (quiet && !g.err().empty()))
    return "stderr [" + g.err().substr(0, 600) + "]";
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

// The SDL 1.2 libraries a case runs on: the system's, and sdl12-compat from its side folder
// where that is installed beside it. Under the sanitizers sdl12-compat runs without the leak
// check, which the system library's runs keep for our code: SDL 2 under it leaves libdbus's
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

// Runs every case, several at a time, each in its own scratch folder: a refused file under
// the dummy video driver (on every SDL 1.2 library with every_library, since the reasons'
// formatting is SDL's), one that loads under Xvfb. Fails with the name and the fault of each
// case that did not end as it must.
void expect_outcomes(const std::vector<hostile> &table, bool every_library = false) {
  std::vector<std::pair<std::string, std::vector<std::string>>> libs = {{"", {}}};
  if (every_library) libs = sdl_libraries();
  const std::vector<size_t> picked = cases_to_run(table.size());
  size_t runs = picked.size() * libs.size();
  std::vector<std::string> faults(runs);
  run_parallel(runs, parallel_workers(), [&](size_t i) {
    const hostile &c = table[picked[i / libs.size()]];
    if (!c.setup) {
      faults[i] = "no fixture";
      return;
    }
    scratch_dir dir;
    c.setup(dir);
    if (c.loads) {
      if (i % libs.size() == 0) faults[i] = play_fault(dir, c.quiet);
      return;
    }
    std::vector<std::string> env = libs[i % libs.size()].second;
    env.push_back("SDL_VIDEODRIVER=dummy");
    run_result r = run_bounded({NORVU_BINARY}, dir.path, env, RUN_LIMIT_MS);
    faults[i] = refusal_fault(r, c.file, c.reason);
  });
  for (size_t i = 0; i < runs; i++) {
    const std::string &lib = libs[i % libs.size()].first;
    EXPECT_EQ(faults[i], "") << table[picked[i / libs.size()]].name
                             << (lib.empty() ? "" : ", on " + lib);
  }
}

/* ---- Fonts: the shipped one cut and damaged. */

const std::string FONT = "pakenham.ttf";
constexpr unsigned FONT_SEED = 20;  // the byte flips' seed: a failing case's name says its flip

struct font_case {
  std::string name;
  std::string content;
  bool refused = false;  // it must be refused, with a reason that holds `reason`
  std::string reason;
  bool plays = false;  // it must start and play
  std::string line = "";  // when given, the refusal's whole line, '#' a number (matches_pattern)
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
  if (!c.line.empty() && !matches_pattern(err, c.line + "\n"))
    why << "the line is not " << c.line << "; ";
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
  // The window shows its first picture when start-up is over; a refusal ends it before. Both
  // may take long on a busy machine.
  int64_t end = now_ms() + time_limit(LOADED_MS);
  // A child that has not reached exec by the time a refusal would have ended never will.
  int64_t exec_end = now_ms() + time_limit(RUN_LIMIT_MS);
  bool started = false;
  while (!started && now_ms() < end) {
    if (now_ms() >= exec_end && !g.reached_exec()) break;
    // find_window below reaps a game that ended while it looked, and keeps its status.
    if (g.status != -1) break;
    int st;
    if (waitpid(g.pid, &st, WNOHANG) == g.pid) {
      g.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      break;
    }
    if (g.window != 0 || g.find_window(50)) {
      started = drawn(g.grab());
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
  int status = g.wait_exit(LOADED_MS);
  if (status == -1) return "not ended after " + std::to_string(time_limit(LOADED_MS)) + " ms";
  if (!started && c.plays)
    return "it did not start; it must play: status " + std::to_string(status) + " stderr [" +
           g.err() + "]";
  if (!started || status != 0) return font_refusal_fault(status, g.out(), g.err(), c);
  if (!g.out().empty() || (g.err() != "" && g.err() != "Shit\n"))
    return "stdout [" + g.out() + "] stderr [" + g.err() + "]";
  return "";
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
    faults[i] = up ? font_fault(x, c, env) : xvfb_failure(x);
    if (faults[i] == NO_VERDICT && once_more_under_emulator(c.name))
      faults[i] = font_fault(x, c, env);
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
  expect_outcomes(t, true);
}

TEST(HostileFiles, PicturesTooBigForSdlAreRefusedFromTheirHeader) {
  std::vector<hostile> t;
  add_oversized(t, BLOCKS);
  add_oversized(t, BACK);
  expect_outcomes(t, true);
}

TEST(HostileFiles, ChunksTheGameNeverUsesCostNothing) {
  std::vector<hostile> t;
  add_unused_chunks(t, BLOCKS);
  add_unused_chunks(t, BACK);
  expect_outcomes(t);
}

TEST(HostileFiles, PicturesBeyondTheGamesUseAreRefusedFromTheirHeader) {
  std::vector<hostile> t;
  add_beyond_use(t, BLOCKS);
  add_beyond_use(t, BACK);
  expect_outcomes(t);
}

TEST(HostileFiles, PalettePicturesWithIndicesPastTheirPaletteAreRefused) {
  std::vector<hostile> t;
  add_palette_indices(t, BLOCKS);
  add_palette_indices(t, BACK);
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

// A font that would draw one pair of the game's characters outside the text's surface, and no
// other: refused with the line of the size that draws the pair, whichever way round the
// digits come; a pair of the title's letters that the title never draws leaves it playing.
TEST(HostileFonts, FontsUnsafeForOnePairAreRefusedAtTheSizeThatDrawsIt) {
  std::vector<font_case> t;
  for (const pair_font &f : fonts_unsafe_for_one_pair(read_asset(FONT))) {
    ASSERT_FALSE(f.content.empty()) << f.name << ": the shipped font has not the glyphs to change";
    t.push_back({FONT + " with " + f.name, f.content, !f.line.empty(),
                 f.line.substr(0, f.line.find('#')), f.line.empty(), f.line});
  }
  expect_font_outcomes(t);
}

// The shipped font's table of that tag; length 0 when it has none.
font_table table_of(const std::string &font, const std::string &tag) {
  for (const font_table &f : font_tables(font))
    if (f.tag == tag) return f;
  return {tag, 0, 0};
}

uint16_t be16_at(const std::string &s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) << 8 | static_cast<uint8_t>(s[at + 1]));
}

void put_be16(std::string &s, size_t at, uint16_t v) {
  s[at] = static_cast<char>(v >> 8);
  s[at + 1] = static_cast<char>(v);
}

// The glyph of character c by the font's Unicode map (format 4 of platform 3, encoding 1, the
// one SDL_ttf selects); 0 when there is none.
uint16_t glyph_of(const std::string &font, char c) {
  font_table cmap = table_of(font, "cmap");
  if (cmap.length == 0) return 0;
  for (size_t i = 0, n = be16_at(font, cmap.at + 2); i < n; i++) {
    size_t record = cmap.at + 4 + 8 * i;
    if (be16_at(font, record) != 3 || be16_at(font, record + 2) != 1) continue;
    size_t sub = cmap.at + (static_cast<size_t>(be16_at(font, record + 4)) << 16 |
                            be16_at(font, record + 6));
    if (be16_at(font, sub) != 4) continue;
    size_t segs = be16_at(font, sub + 6) / 2, ends = sub + 14, starts = ends + 2 * segs + 2,
           deltas = starts + 2 * segs, ranges = deltas + 2 * segs;
    auto code = static_cast<uint16_t>(static_cast<unsigned char>(c));
    for (size_t k = 0; k < segs; k++) {
      if (code > be16_at(font, ends + 2 * k) || code < be16_at(font, starts + 2 * k)) continue;
      uint16_t delta = be16_at(font, deltas + 2 * k), range = be16_at(font, ranges + 2 * k);
      if (range == 0) return static_cast<uint16_t>(code + delta);
      size_t at = ranges + 2 * k + range + 2 * (code - be16_at(font, starts + 2 * k));
      uint16_t g = be16_at(font, at);
      return g == 0 ? 0 : static_cast<uint16_t>(g + delta);
    }
  }
  return 0;
}

// Fonts whose lines or texts are far too big for the strip below the well, as a font of a
// tiny em with a huge ascent and wide advances is: SDL_ttf would render every text into a
// surface of millions of pixels, and every lock would draw four of them unseen. Each is the
// shipped font with its line's ascent or some glyphs' advances raised, refused at the size
// where it first does not fit, with that size's line and what does not fit.
TEST(HostileFonts, FontsWhoseTextsWouldNotFitTheStripAreRefused) {
  std::string whole = read_asset(FONT);
  font_table hhea = table_of(whole, "hhea"), hmtx = table_of(whole, "hmtx");
  ASSERT_GT(hhea.length, 0u);
  ASSERT_GT(hmtx.length, 0u);
  uint16_t metrics = be16_at(whole, hhea.at + 34);  // glyphs with an advance of their own
  auto with_advance = [&](const std::string &chars, uint16_t advance) {
    std::string font = whole;
    for (char c : chars) {
      uint16_t g = glyph_of(whole, c);
      EXPECT_NE(g, 0) << FONT << " has no glyph for " << c;
      if (g < metrics) put_be16(font, hmtx.at + 4u * g, advance);
    }
    return font;
  };
  // The ascent, in font units, everywhere a font holds it: the line's (hhea), the typographic
  // and the Windows one (OS/2), which FreeType takes instead where the font says so.
  std::string tall = whole;
  put_be16(tall, hhea.at + 4, 32000);
  font_table os2 = table_of(whole, "OS/2");
  ASSERT_GT(os2.length, 76u);
  put_be16(tall, os2.at + 68, 32000);
  put_be16(tall, os2.at + 74, 32000);
  const std::vector<font_case> t = {
      {FONT + " with an ascent of 32000 units", tall, true,
       "Couldn't load 32 pt font: its lines are "},
      {FONT + " with the title's letters 30000 units wide", with_advance("NORVU", 30000), true,
       "Couldn't load 32 pt font: \"NORVU\" would be "},
      {FONT + " with digits 12000 units wide", with_advance("0123456789", 12000), true,
       "Couldn't load 24 pt font: \""},
      {FONT + " with the panel's letters 6000 units wide", with_advance("Lines:", 6000), true,
       "Couldn't load 24 pt font: \"Lines:\" would be "},
  };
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

// The one line libwayland prints on standard error when SDL's Wayland driver looks for a
// compositor without XDG_RUNTIME_DIR set, where a desktop session always sets it; not the game's.
bool only_libwayland_lines(const std::string &err) {
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("error: XDG_RUNTIME_DIR", 0) != 0) return false;
  return true;
}

// Whether the library file reads settings whose names start with prefix: how sdl12-compat and
// sdl2-compat are told from the libraries they stand in for, by what is installed.
bool reads_settings(const std::string &library, const std::string &prefix) {
  return read_file(library).find(prefix) != std::string::npos;
}

// 1 when the game, run with lib_env (one of sdl_libraries()), has its SDL 1.2 on SDL 3:
// sdl12-compat (the system's, or the side folder's) over sdl2-compat. SDL 3 has no driver
// without a window to fall back to: where SDL chooses and finds no display, SDL_Init itself
// fails, with "No available video device".
bool game_on_sdl3(const std::vector<std::string> &lib_env) {
  std::string libs = fs::path(NORVU_SDL12COMPAT_DIR).parent_path().string();
  bool side = std::find(lib_env.begin(), lib_env.end(),
                        "LD_LIBRARY_PATH=" NORVU_SDL12COMPAT_DIR) != lib_env.end();
  std::string sdl12 = side ? NORVU_SDL12COMPAT_DIR "/libSDL-1.2.so.0" : libs + "/libSDL-1.2.so.0";
  return reads_settings(sdl12, "SDL12COMPAT_") &&
         reads_settings(libs + "/libSDL2-2.0.so.0", "SDL2COMPAT_");
}

// A DISPLAY that names no screen SDL can open: the game asks SDL for its X11 driver alone and
// says in one line, with SDL's reason and the display's name, that SDL could not start, and
// ends with status 1. No DISPLAY at all, or an empty one, leaves the choice to SDL, whose
// fallback to text art or to no window is refused in one line of the game's (on SDL 3, which
// has no such fallback, SDL_Init's own failure is the line). Neither may let a terminal library
// end the process over the terminal it finds, whatever TERM says. Started directly and through
// the launcher, which refuses an empty or missing DISPLAY itself, on every SDL 1.2 library
// there is. Nothing else is printed, but for libwayland's line where XDG_RUNTIME_DIR is unset
// on purpose.
TEST(HostileStart, UnusableDisplaysEndWithOneLine) {
  xserver x;
  ASSERT_TRUE(x.start()) << xvfb_failure(x);
  const std::string no_sdl = "Could not initilize SDL: ",
                    no_window = "Could not get video mode 200x450: SDL's video driver ",
                    launcher_line = "norvu: needs a graphical display";
  const std::vector<std::string> terms = {"TERM", "TERM=dumb", "TERM=xterm"};
  for (const auto &[lib, lib_env] : sdl_libraries()) {
    const bool sdl3 = game_on_sdl3(lib_env);
    const std::string chosen = sdl3 ? no_sdl : no_window;
    const std::string chosen_says = sdl3 ? "No available video device" : "shows no window";
    const struct {
      std::string display;  // "-": DISPLAY unset
      bool through_launcher;
      std::string line;  // the start of the one line, on standard output or error
      std::string holds;  // what else the line must say
      bool no_runtime_dir = false;  // XDG_RUNTIME_DIR unset
    } cases[] = {
        {x.name() + ".1", false, no_sdl, "x11 driver, for the X display " + x.name() + ".1"},
        {x.name() + ".0junk", false, no_sdl, "x11 driver, for the X display " + x.name() + ".0junk"},
        {"", false, chosen, chosen_says},
        {"-", false, chosen, chosen_says},
        {x.name() + ".1", true, no_sdl, "x11 driver, for the X display " + x.name() + ".1"},
        {x.name() + ".0junk", true, no_sdl, "x11 driver, for the X display " + x.name() + ".0junk"},
        {"", true, launcher_line, ""},
        {"-", true, launcher_line, ""},
        {x.name() + ".1", false, no_sdl, "x11 driver, for the X display " + x.name() + ".1", true},
        {"-", false, chosen, chosen_says, true},
    };
    for (const auto &c : cases) {
      for (const std::string &term : terms) {
        scratch_dir dir;
        std::vector<std::string> argv = {NORVU_BINARY};
        if (c.through_launcher) argv = {"/bin/sh", launcher_in(dir)};
        std::vector<std::string> env = lib_env;
        env.insert(env.end(), {c.display == "-" ? "DISPLAY" : "DISPLAY=" + c.display,
                               "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", term});
        if (c.no_runtime_dir) env.push_back("XDG_RUNTIME_DIR");
        run_result r = run_bounded(argv, dir.path, env, RUN_LIMIT_MS);
        std::string what = (c.display == "-" ? "no DISPLAY" : "DISPLAY=\"" + c.display + "\"") +
                           (c.through_launcher ? " through the launcher" : "") + ", " + term +
                           (c.no_runtime_dir ? ", without XDG_RUNTIME_DIR" : "") + ", on " + lib +
                           ": stdout [" + r.out.substr(0, 300) + "] stderr [" +
                           r.err.substr(0, 300) + "]";
        EXPECT_FALSE(r.timed_out) << what;
        EXPECT_EQ(r.status, 1) << what;
        // The game's own line: the video mode's on standard output, SDL_Init's and the
        // launcher's on standard error.
        const bool on_stdout = c.line == no_window;
        std::string ours = on_stdout ? r.out : r.err;
        const std::string &other = on_stdout ? r.err : r.out;
        if (c.no_runtime_dir && !on_stdout) {
          // libwayland's line comes first, while SDL looks for a display.
          std::string::size_type at = ours.find(c.line);
          EXPECT_TRUE(only_libwayland_lines(ours.substr(0, at == std::string::npos ? 0 : at)))
              << what;
          if (at != std::string::npos) ours.erase(0, at);
        }
        EXPECT_TRUE(one_line(ours, c.line)) << what;
        EXPECT_NE(ours.find(c.holds), std::string::npos) << what;
        if (c.no_runtime_dir && on_stdout) {
          EXPECT_TRUE(only_libwayland_lines(other)) << what;
        } else {
          EXPECT_EQ(other, "") << what;
        }
      }
    }
  }
}

// A window visual that does not exist: sdl12-compat fails the video mode without a word of
// SDL's, the classic library ignores the setting and plays. A refusal must still give a reason.
TEST(HostileStart, AVideoModeRefusedWithoutSdlsReasonStillSaysWhy) {
  xserver x;
  ASSERT_TRUE(x.start()) << xvfb_failure(x);
  for (const auto &[lib, lib_env] : sdl_libraries()) {
    scratch_dir dir;
    std::vector<std::string> env = lib_env;
    env.insert(env.end(), {"SDL_VIDEO_X11_WINDOW_VISUALID=0xdead", "SDL_VIDEO_X11_VISUALID=0xdead"});
    game g(x, dir.path);
    ASSERT_TRUE(g.start(env));
    if (g.find_window(STARTED_LIMIT_MS)) {
      EXPECT_EQ(play_one_lock(g), "") << "on " << lib;
      continue;
    }
    EXPECT_EQ(g.wait_exit(STARTED_LIMIT_MS), 1) << "on " << lib;
    EXPECT_TRUE(one_line(g.out(), "Could not get video mode 200x450: "))
        << "on " << lib << ": stdout [" << g.out() << "] stderr [" << g.err() << "]";
    EXPECT_EQ(g.out().find(": \n"), std::string::npos) << "an empty reason, on " << lib;
  }
}

// A 30-bit screen: the classic library fills a window of its default visual with black while
// the game plays blind. It must draw through a 24-bit TrueColor visual where the server offers
// one, or end with one line saying there is none (Xvfb offers none at depth 30); sdl12-compat
// draws on the 30-bit visual itself. A window that comes must show the start screen.
TEST(HostileStart, AThirtyBitScreenShowsTheGameOrSaysWhyNot) {
  xserver x;
  ASSERT_TRUE(x.start(15000, "640x480x30")) << "Xvfb did not start at depth 30: " << x.log;
  for (const auto &[lib, lib_env] : sdl_libraries()) {
    scratch_dir dir;
    game g(x, dir.path);
    ASSERT_TRUE(g.start(lib_env));
    if (!g.find_window(STARTED_LIMIT_MS)) {
      EXPECT_EQ(g.wait_exit(STARTED_LIMIT_MS), 1) << "on " << lib;
      EXPECT_TRUE(one_line(g.out(), "Could not get video mode 200x450: the X screen is 30 bits "
                                    "deep and offers no 24-bit TrueColor visual"))
          << "on " << lib << ": stdout [" << g.out() << "] stderr [" << g.err() << "]";
      EXPECT_EQ(g.err(), "") << "on " << lib;
      continue;
    }
    picture p;
    bool drawn = g.wait_for([](const picture &q) { return bright(q, 0, 0, q.w, q.h, 1).count > 0; },
                            STARTED_LIMIT_MS, &p);
    save_screenshot(p, "depth-30-" + std::string(lib == "sdl12-compat" ? "sdl12-compat" : "system"));
    EXPECT_TRUE(drawn) << "the window stays black, on " << lib;
    EXPECT_EQ(play_one_lock(g), "") << "on " << lib;
    EXPECT_EQ(g.out() + g.err(), "") << "on " << lib;
  }
}

/* ---- The X display dying while the game starts. */

// How a run whose X connection was cut ended: "" when as it must, status 1 and one line of the
// game's, else what is wrong. A crash of Mesa inside SDL_SetVideoMode is SDL 2's and Mesa's,
// not the game's: on sdl12-compat beside the classic library (Debian 12), where its GLX client
// dies on the connection cut under it in about a quarter of the early cuts, that crash alone
// (status 139, in libGLX_mesa) is taken as it is.
std::string cut_fault(const run_result &r, bool mesa_may_crash) {
  if (r.timed_out) return "not ended after " + std::to_string(time_limit(STARTED_LIMIT_MS)) + " ms";
  if (mesa_may_crash && r.status == 128 + SIGSEGV &&
      r.err.find("segmentation fault in ") != std::string::npos &&
      r.err.find("libGLX_mesa") != std::string::npos)
    return "";
  std::ostringstream why;
  if (r.status != 1) why << "status " << r.status << "; ";
  const char *err_lines[] = {"Lost the connection to the X display ",
                             "X error on the game's window: ", "Could not initilize SDL: "};
  bool ours = std::any_of(std::begin(err_lines), std::end(err_lines),
                          [&](const char *l) { return one_line(r.err, l) && r.out.empty(); }) ||
              (one_line(r.out, "Could not get video mode 200x450: ") && r.err.empty());
  if (!ours) why << "not one line of the game's; ";
  if (why.tellp() == 0) return "";
  why << "stdout [" << r.out.substr(0, 300) << "] stderr [" << r.err.substr(0, 600) << "]";
  return why.str();
}

// The game started through a proxy that cuts its X connections after `at` bytes (never, for
// SIZE_MAX: then once it sits at its start screen).
struct cut_run {
  run_result result;
  size_t passed = 0;  // bytes that went through before the cut
  bool idle = false;  // the cut came at the start screen
  int64_t after_cut_ms = -1;  // from the cut to the end of the run
};

cut_run run_cut_at(xserver &x, size_t at, const std::vector<std::string> &lib_env) {
  cut_run c;
  x_cut_proxy proxy;
  if (!proxy.start(x, at)) {
    c.result.err = "no display number free for the proxy";
    return c;
  }
  scratch_dir dir;
  // The library's settings with the preload's: one ASAN_OPTIONS holding the options of both.
  std::vector<std::string> env = lib_env;
  for (const std::string &p : preload(NORVU_CRASH_WHERE)) {
    auto same = std::find_if(env.begin(), env.end(), [&](const std::string &e) {
      return e.rfind("ASAN_OPTIONS=", 0) == 0 && p.rfind("ASAN_OPTIONS=", 0) == 0;
    });
    if (same != env.end())
      *same += ":verify_asan_link_order=0";
    else
      env.push_back(p);
  }
  env.insert(env.end(), {"DISPLAY=" + proxy.name(), "SDL_VIDEODRIVER", "WAYLAND_DISPLAY"});
  c.result = run_bounded({NORVU_BINARY}, dir.path, env, STARTED_LIMIT_MS);
  c.passed = proxy.passed;
  c.idle = proxy.idle_cut;
  if (proxy.cut) c.after_cut_ms = now_ms() - proxy.cut_ms;
  return c;
}

// A proxy between the game and its Xvfb closes every connection once a number of bytes has
// passed, that number swept over the whole start-up: before the first request, inside SDL_Init,
// inside SDL_SetVideoMode, while the start screen is drawn. However early or late the display
// dies, the game must end with status 1 and one line of its own, never spin on the dead
// connection nor leave Xlib's lines. The bytes of a whole start-up are counted first on each
// library; make test runs 24 cuts spread evenly over them, NORVU_X_CUT_RUNS=N (the test of the
// x-cut-sweep label) N cuts.
TEST(HostileStart, XDisplayCutDuringStartUpEndsWithOneLine) {
  auto libs = sdl_libraries();
  bool classic_beside = libs.size() > 1;  // sdl12-compat from its side folder
  const char *runs_env = getenv("NORVU_X_CUT_RUNS");
  size_t count = runs_env ? std::max(1ul, std::strtoul(runs_env, nullptr, 10)) : 24;
  struct job {
    size_t lib, at;
  };
  std::vector<job> jobs;
  std::vector<size_t> whole(libs.size());
  for (size_t l = 0; l < libs.size(); l++) {
    xserver x;
    ASSERT_TRUE(x.start()) << xvfb_failure(x);
    cut_run calibration = run_cut_at(x, SIZE_MAX, libs[l].second);
    ASSERT_TRUE(calibration.idle) << "on " << libs[l].first << ": the start-up never came to "
                                  << "rest; stdout [" << calibration.result.out << "] stderr ["
                                  << calibration.result.err << "]";
    EXPECT_EQ(cut_fault(calibration.result, false), "")
        << "cut at the start screen, on " << libs[l].first;
    whole[l] = calibration.passed;
    printf("%s: %zu bytes pass before the start screen\n", libs[l].first.c_str(), whole[l]);
    for (size_t k = 0; k < count; k++) jobs.push_back({l, whole[l] * k / count});
  }
  std::vector<cut_run> runs(jobs.size());
  run_parallel(jobs.size(), parallel_workers(), [&](size_t i) {
    thread_local xserver x;
    thread_local bool up = x.start();
    if (up) runs[i] = run_cut_at(x, jobs[i].at, libs[jobs[i].lib].second);
    else runs[i].result.err = xvfb_failure(x);
  });
  std::vector<int64_t> slowest(libs.size(), 0);
  for (size_t i = 0; i < jobs.size(); i++) {
    const job &j = jobs[i];
    bool mesa = classic_beside && j.lib == 1;
    EXPECT_EQ(cut_fault(runs[i].result, mesa), "")
        << "cut after " << j.at << " of " << whole[j.lib] << " bytes"
        << (runs[i].idle ? " (at the start screen)" : "") << ", on " << libs[j.lib].first;
    if (runs[i].result.status == 128 + SIGSEGV)
      printf("cut after %zu bytes, on %s: %s", j.at, libs[j.lib].first.c_str(),
             runs[i].result.err.c_str());
    slowest[j.lib] = std::max(slowest[j.lib], runs[i].after_cut_ms);
  }
  for (size_t l = 0; l < libs.size(); l++)
    printf("%s: the slowest run ended %lld ms after its cut\n", libs[l].first.c_str(),
           static_cast<long long>(slowest[l]));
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
