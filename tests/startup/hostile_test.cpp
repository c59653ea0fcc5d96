// hostile_test.cpp -- the real norvu on a generated table of hostile data files: every cut of
// both pictures, damaged PNGs, other image formats and odd files under their names. Every run
// is bounded, so a hang or a flood of output fails: a refused file ends with status 1 and its
// one line, a file that still loads gives a window that plays and ends on q with status 0.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hostile_files.h"
#include "xharness.h"

// From Xlib, whose macros clash with GoogleTest's names.
extern "C" int XInitThreads(void);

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
std::string refusal_fault(const run_result &r, const std::string &file) {
  std::ostringstream why;
  if (r.timed_out)
    why << "not ended after " << RUN_LIMIT_MS << " ms; ";
  else if (r.status != 1)
    why << "status " << r.status << "; ";
  std::string prefix = "Could not load " + file + ": ";
  if (!one_line(r.out, prefix)) why << "stdout is not one line \"" << prefix << "<reason>\"; ";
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

// Runs every case, several at a time, each in its own scratch folder: a refused file under
// the dummy video driver, one that loads under Xvfb. Fails with the name and the fault of
// each case that did not end as it must.
void expect_outcomes(const std::vector<hostile> &table) {
  std::vector<std::string> faults(table.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next++) < table.size();) {
      if (!table[i].setup) {
        faults[i] = "no fixture";
        continue;
      }
      scratch_dir dir;
      table[i].setup(dir);
      if (table[i].loads) {
        faults[i] = play_fault(dir);
        continue;
      }
      run_result r = run_bounded({NORVU_BINARY}, dir.path, {"SDL_VIDEODRIVER=dummy"}, RUN_LIMIT_MS);
      faults[i] = refusal_fault(r, table[i].file);
    }
  };
  XInitThreads();  // several X servers are watched at once, one per thread
  int64_t start = now_ms();
  unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::vector<std::thread> workers;
  for (unsigned k = 0; k < n; k++) workers.emplace_back(work);
  for (std::thread &w : workers) w.join();
  printf("%zu cases in %.1f s, %u at a time\n", table.size(), (now_ms() - start) / 1000.0, n);
  for (size_t i = 0; i < table.size(); i++) EXPECT_EQ(faults[i], "") << table[i].name;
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
