// install_test.cpp -- the installed game as a player starts it: the launcher, from any folder
// or through a link on the PATH, runs the game in its data folder and passes arguments,
// environment and exit status through; under Xvfb the window opens and q ends it with
// status 0; with SDL12COMPAT_WINDOW_SCALING=2 the window and the picture are doubled.
// The trees are the ones stage.sh laid down: cmake --install into a prefix, and the .deb. In
// the arm64 phase the .deb is also installed into a fresh arm64 root and played there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "xharness.h"

namespace fs = std::filesystem;

namespace {

struct tree {
  const char *name;      // for the test's name and its screenshots
  const char *root;      // the installation prefix inside the scratch tree
  const char *launcher;  // relative to root: on the PATH of a system prefix, or of one's own
};
const tree prefix_tree = {"prefix", NORVU_PREFIX_TREE, "bin/norvu"};
const tree deb_tree = {"deb", NORVU_DEB_TREE, "games/norvu"};

std::string launcher(const tree &t) { return std::string(t.root) + "/" + t.launcher; }

// Some display for runs whose game is a stand-in that opens none: the launcher only looks
// whether one is named.
const char *const some_display = "DISPLAY=:97";

// What a player's desktop gives the game besides the server's display: no driver or scaling
// chosen unless the test says so.
std::vector<std::string> player_env(const std::vector<std::string> &set) {
  std::vector<std::string> all = {"SDL12COMPAT_WINDOW_SCALING", "SDL12COMPAT_SCALE_METHOD",
                                  "LD_PRELOAD"};
  all.insert(all.end(), set.begin(), set.end());
  return all;
}

std::string describe(const picture &p) { return std::to_string(p.w) + "x" + std::to_string(p.h); }

}  // namespace

/* ---- The real game through the installed launcher, under Xvfb. */

struct start_case {
  const tree *where;
  bool through_path;  // a link to the launcher in a folder on PATH, started by name
};

void PrintTo(const start_case &c, std::ostream *os) {
  *os << c.where->name << (c.through_path ? " tree, by name on PATH" : " tree, by path");
}

class InstalledGame : public on_xvfb<::testing::TestWithParam<start_case>> {};

// The player's way in: from a folder that holds none of the game's files. The well showing
// back.png whole proves the game found its data; q gives the normal end.
TEST_P(InstalledGame, StartsFromAnyFolderAndQuits) {
  const start_case &c = GetParam();
  empty_dir home;
  std::vector<std::string> argv = {launcher(*c.where)};
  std::vector<std::string> set;
  if (c.through_path) {
    fs::create_directory(home.file("bin"));
    fs::create_symlink(launcher(*c.where), home.file("bin/norvu"));
    argv = {"norvu"};
    set.push_back("PATH=" + home.file("bin") + ":/usr/bin:/bin");
  }
  game g(x, home.path);
  ASSERT_TRUE(g.start(player_env(set), argv));
  ASSERT_TRUE(g.find_window()) << "no window; status " << g.status << "\nstdout: " << g.out()
                               << "\nstderr: " << g.err();
  int w = 0, h = 0;
  ASSERT_TRUE(g.window_size(w, h));
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 450);

  picture back, shot;
  ASSERT_TRUE(read_png(std::string(NORVU_ASSETS) + "/back.png", back));
  // The start screen is the well's picture over the top 400 rows and the title below.
  bool drawn = g.wait_for([&](const picture &p) {
    return p.w == 200 && p.h == 450 && differing(p, back, 0, 0, 200, 400, 8).count == 0 &&
           bright(p, 0, 400, 200, 50).count > 0;
  }, LOADED_MS, &shot);
  save_screenshot(shot, std::string("install-") + c.where->name +
                            (c.through_path ? "-path" : "-direct"));
  EXPECT_TRUE(drawn) << "the start screen (" << describe(shot) << ") is not back.png with the "
                     << "title below; " << differing(shot, back, 0, 0, 200, 400, 8).count
                     << " well pixels differ";

  ASSERT_TRUE(g.key("q"));
  EXPECT_EQ(g.wait_exit(), 0) << "stderr: " << g.err();
  EXPECT_EQ(g.out(), "");
  EXPECT_EQ(g.err(), "");
}

INSTANTIATE_TEST_SUITE_P(Trees, InstalledGame,
    ::testing::Values(start_case{&prefix_tree, false}, start_case{&prefix_tree, true},
                      start_case{&deb_tree, false}, start_case{&deb_tree, true}),
    [](const ::testing::TestParamInfo<start_case> &i) {
      return std::string(i.param.where->name) + (i.param.through_path ? "_ByNameOnPath" : "_ByPath");
    });

// SDL's own variables reach the game: a driver that does not exist is a start-up failure,
// reported in one line, with status 1 from the game through the launcher.
TEST(InstalledGame, SdlVariablesReachTheGame) {
  empty_dir home;
  run_result r = run_bounded({launcher(deb_tree)}, home.path,
                             {"SDL_VIDEODRIVER=no-such-driver", "DISPLAY"}, 20000);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("Could not initilize SDL: ", 0), 0u) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

/* ---- The launcher's contract, with a stand-in for the game. */

namespace {

// A copy of the installed tree's launcher over a game that reports what it was given: its
// working directory, each argument in brackets, one variable, LD_PRELOAD, the scale method,
// and the status STUB_STATUS asks for.
struct stub_tree : empty_dir {
  std::string data;
  stub_tree() {
    fs::create_directories(file("games"));
    fs::create_directories(file("lib/games/norvu"));
    fs::create_directories(file("share/games/norvu"));
    fs::copy_file(launcher(prefix_tree), file("games/norvu"));
    write("lib/games/norvu/norvu",
          "#!/bin/sh\n"
          "pwd -P\n"
          "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n"
          "printf 'probe=%s\\n' \"${NORVU_PROBE-unset}\"\n"
          "printf 'preload=%s\\n' \"${LD_PRELOAD-}\"\n"
          "printf 'method=%s\\n' \"${SDL12COMPAT_SCALE_METHOD-unset}\"\n"
          "exit \"${STUB_STATUS:-0}\"\n");
    fs::permissions(file("lib/games/norvu/norvu"), fs::perms::owner_all | fs::perms::group_read |
                                                       fs::perms::group_exec);
    data = fs::canonical(file("share/games/norvu")).string();
  }
};

// The sdl12-compat library the launcher was configured to preload: the path in its compat=
// line. Empty when it cannot be read.
std::string configured_compat() {
  std::string text = read_file(launcher(prefix_tree));
  size_t at = text.find("\ncompat=\"");
  if (at == std::string::npos) return "";
  at += 9;
  return text.substr(at, text.find('"', at) - at);
}

// The loader's own libSDL-1.2.so.0, in the folder above the side folder.
std::string system_sdl() {
  return fs::path(configured_compat()).parent_path().parent_path().string() + "/libSDL-1.2.so.0";
}

// Whether a libSDL-1.2 is sdl12-compat, by what it is: that library has calls of its own
// (SDL12COMPAT_...), the classic one none.
bool is_sdl12_compat(const std::string &library) {
  return read_file(library).find("SDL12COMPAT_") != std::string::npos;
}

// Whether the side folder holds an sdl12-compat other than the system's library: beside a
// classic system library (libsdl1.2-compat). Where the system's library is sdl12-compat itself,
// that folder is missing or only links to it.
bool side_compat() {
  std::error_code e1, e2;
  fs::path side = fs::canonical(configured_compat(), e1), sys = fs::canonical(system_sdl(), e2);
  return !e1 && access(side.c_str(), R_OK) == 0 && (e2 || side != sys);
}

struct launch_case {
  const char *what;
  std::vector<std::string> args;  // after the launcher's own path
  std::vector<std::string> env;   // "compat" and "other.so" as for expand()
  int status;
  std::string lines;              // after the working directory line; expanded too
};

// Each "compat" of s replaced by the library's path and each "other.so" by another library
// that loads without complaint.
std::string expand(std::string s, const std::string &compat, const std::string &other) {
  for (auto [word, path] : {std::pair{std::string("compat"), compat}, {"other.so", other}}) {
    for (size_t at = 0; (at = s.find(word, at)) != std::string::npos; at += path.size()) {
      s.replace(at, word.size(), path);
    }
  }
  return s;
}

// The path of a library that /bin/sh, which runs the launcher and the stand-in game, has
// loaded and whose name contains part, from the shell's own maps (read with its builtin
// read, so no other program is started). Not this process's: in a mixed machine (the arm64
// tests under qemu) this process's libraries are not of the shell's architecture, and the
// loader would refuse them with a line on standard error.
std::string shell_library(const std::string &part) {
  run_result r = run_bounded({"/bin/sh", "-c", "while read -r l; do echo \"$l\"; done </proc/$$/maps"},
                             "/", {}, 10000);
  std::istringstream maps(r.out);
  for (std::string line; std::getline(maps, line);) {
    size_t slash = line.find('/');
    if (slash != std::string::npos && line.find(part, slash) != std::string::npos) {
      return line.substr(slash);
    }
  }
  return "";
}

}  // namespace

TEST(Launcher, RunsTheGameInItsDataFolder) {
  const std::string compat = configured_compat();
  ASSERT_NE(compat, "") << "no compat= line in " << launcher(prefix_tree);
  // Without the library on this machine the launcher must leave LD_PRELOAD alone.
  const bool have_compat = access(compat.c_str(), R_OK) == 0;
  const std::string scaled = have_compat ? "compat" : "";
  const std::string scaled_after = have_compat ? "compat:other.so" : "other.so";
  const std::string other = shell_library("libc.so");
  ASSERT_NE(other, "");
  const std::string plain = "probe=unset\npreload=\nmethod=unset\n";
  std::vector<launch_case> cases = {
    {"arguments intact, in order", {"a b", "", "-x", "*"}, {}, 0, "[a b]\n[]\n[-x]\n[*]\n" + plain},
    {"environment passed through", {}, {"NORVU_PROBE=hello world"}, 0,
     "probe=hello world\npreload=\nmethod=unset\n"},
    {"the game's exit status is the launcher's", {}, {"STUB_STATUS=7"}, 7, plain},
    {"no scaling asked: LD_PRELOAD and the method untouched", {},
     {"LD_PRELOAD=other.so", "SDL12COMPAT_SCALE_METHOD=linear"}, 0,
     "probe=unset\npreload=other.so\nmethod=linear\n"},
    {"scaling asked: sdl12-compat preloaded, whole pixels", {}, {"SDL12COMPAT_WINDOW_SCALING=2"}, 0,
     "probe=unset\npreload=" + scaled + "\nmethod=nearest\n"},
    {"scaling asked: earlier preloads kept", {},
     {"SDL12COMPAT_WINDOW_SCALING=2", "LD_PRELOAD=other.so"}, 0,
     "probe=unset\npreload=" + scaled_after + "\nmethod=nearest\n"},
    {"scaling asked: the player's method kept", {},
     {"SDL12COMPAT_WINDOW_SCALING=2", "SDL12COMPAT_SCALE_METHOD=linear"}, 0,
     "probe=unset\npreload=" + scaled + "\nmethod=linear\n"},
    {"empty scaling is no scaling", {}, {"SDL12COMPAT_WINDOW_SCALING="}, 0,
     "probe=unset\npreload=\nmethod=unset\n"},
  };
  // Only a library that is there can be preloaded already.
  if (have_compat) {
    cases.push_back({"scaling asked: sdl12-compat not preloaded twice", {},
                     {"SDL12COMPAT_WINDOW_SCALING=2", "LD_PRELOAD=compat"}, 0,
                     "probe=unset\npreload=compat\nmethod=nearest\n"});
  }
  stub_tree t;
  for (const launch_case &c : cases) {
    std::vector<std::string> argv = {t.file("games/norvu")};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::vector<std::string> env = {"NORVU_PROBE", "LD_PRELOAD", "SDL12COMPAT_WINDOW_SCALING",
                                    "SDL12COMPAT_SCALE_METHOD", some_display};
    for (const std::string &e : c.env) env.push_back(expand(e, compat, other));
    run_result r = run_bounded(argv, "/", env, 10000);
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
    EXPECT_EQ(r.out, t.data + "\n" + expand(c.lines, compat, other)) << c.what;
    EXPECT_EQ(r.err, "") << c.what;
  }
}

// However the launcher is reached, it finds its tree: by absolute path, relative to the
// working directory, through a link elsewhere, through a link to a link.
TEST(Launcher, FindsItsTreeHoweverItIsReached) {
  stub_tree t;
  fs::create_directories(t.file("elsewhere/bin"));
  fs::create_symlink(t.file("games/norvu"), t.file("elsewhere/bin/norvu"));
  fs::create_symlink("norvu", t.file("elsewhere/bin/norvu-again"));
  struct way {
    const char *what;
    std::string program, dir;
  };
  const std::vector<way> ways = {
    {"absolute path", t.file("games/norvu"), "/"},
    {"relative path from its own folder", "./norvu", t.file("games")},
    {"relative path from the tree's root", "games/norvu", t.path},
    {"link in another folder", t.file("elsewhere/bin/norvu"), "/"},
    {"relative link to that link", "./norvu-again", t.file("elsewhere/bin")},
  };
  for (const way &w : ways) {
    run_result r = run_bounded({w.program}, w.dir, {"NORVU_PROBE", "LD_PRELOAD",
                               "SDL12COMPAT_WINDOW_SCALING", "SDL12COMPAT_SCALE_METHOD",
                               some_display}, 10000);
    EXPECT_EQ(r.status, 0) << w.what << "\n" << r.err;
    EXPECT_EQ(r.out, t.data + "\nprobe=unset\npreload=\nmethod=unset\n") << w.what;
  }
}

// A tree without its data folder: one line on standard error and status 1, as for any
// start-up failure, and the game is not started.
TEST(Launcher, MissingDataFolderIsAStartUpFailure) {
  stub_tree t;
  t.remove("share/games/norvu");
  run_result r = run_bounded({t.file("games/norvu")}, "/", {some_display}, 10000);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("norvu: cannot enter the data folder ", 0), 0u) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

/* ---- No display: one clear line instead of SDL's guesses. */

namespace {

const char *const no_display_line =
    "norvu: needs a graphical display, and neither DISPLAY nor WAYLAND_DISPLAY is set (to choose "
    "a video driver anyway, set SDL_VIDEODRIVER, e.g. SDL_VIDEODRIVER=x11)\n";

// Every SDL 1.2 library there is: the system's, and sdl12-compat's from its side folder where
// that is another one.
std::vector<std::pair<std::string, std::string>> sdl_libraries() {
  std::vector<std::pair<std::string, std::string>> libs = {{"system SDL 1.2", "LD_LIBRARY_PATH"}};
  if (side_compat()) {
    libs.push_back({"sdl12-compat", "LD_LIBRARY_PATH=" +
                                        fs::path(configured_compat()).parent_path().string()});
  }
  return libs;
}

}  // namespace

// Which settings make the launcher refuse and which start the game, with the stand-in game:
// an empty variable names no display, while a driver set at all, even empty, is the player's
// own choice and goes through untouched.
TEST(NoDisplay, OnlyAMissingDisplayAndDriverStopsTheLauncher) {
  struct display_case {
    const char *what;
    std::vector<std::string> env;
    bool starts;
  };
  const std::vector<display_case> cases = {
    {"nothing set", {}, false},
    {"both empty", {"DISPLAY=", "WAYLAND_DISPLAY="}, false},
    {"an X display", {"DISPLAY=:97"}, true},
    {"a Wayland display only", {"WAYLAND_DISPLAY=wayland-0"}, true},
    {"a driver chosen", {"SDL_VIDEODRIVER=dummy"}, true},
    {"a driver chosen, empty", {"SDL_VIDEODRIVER="}, true},
  };
  stub_tree t;
  for (const display_case &c : cases) {
    std::vector<std::string> env = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "NORVU_PROBE",
                                    "LD_PRELOAD", "SDL12COMPAT_WINDOW_SCALING",
                                    "SDL12COMPAT_SCALE_METHOD"};
    env.insert(env.end(), c.env.begin(), c.env.end());
    run_result r = run_bounded({t.file("games/norvu")}, "/", env, 10000);
    if (c.starts) {
      EXPECT_EQ(r.status, 0) << c.what << "\n" << r.err;
      EXPECT_EQ(r.out, t.data + "\nprobe=unset\npreload=\nmethod=unset\n") << c.what;
      EXPECT_EQ(r.err, "") << c.what;
    } else {
      EXPECT_EQ(r.status, 1) << c.what;
      EXPECT_EQ(r.out, "") << c.what << ": the game ran";
      EXPECT_EQ(r.err, no_display_line) << c.what;
    }
  }
}

// The real game behind the installed launcher and behind make run's launcher in the build
// folder, on both SDL 1.2 libraries: without a display the one line and status 1, never a
// game drawn in the terminal or one running with no window; a driver asked for is what SDL
// gets, so x11 without a server is the game's own start-up failure.
TEST(NoDisplay, RealGameOnBothSdlLibraries) {
  const std::vector<std::pair<std::string, std::string>> launchers = {
    {"installed launcher", launcher(deb_tree)}, {"make run's launcher", NORVU_RUN_LAUNCHER}};
  for (const auto &[lib, lib_env] : sdl_libraries()) {
    for (const auto &[which, program] : launchers) {
      empty_dir home;
      const std::string what = which + " on " + lib;
      std::vector<std::string> env = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", lib_env};
      run_result r = run_bounded({program}, home.path, env, 20000);
      ASSERT_FALSE(r.timed_out) << what << ": still running without a display";
      EXPECT_EQ(r.status, 1) << what;
      EXPECT_EQ(r.out, "") << what;
      EXPECT_EQ(r.err, no_display_line) << what;

      env.push_back("SDL_VIDEODRIVER=x11");
      r = run_bounded({program}, home.path, env, 20000);
      ASSERT_FALSE(r.timed_out) << what << ", x11 chosen: still running without a server";
      EXPECT_EQ(r.status, 1) << what << ", x11 chosen\n" << r.out << r.err;
      EXPECT_EQ((r.out + r.err).rfind("Could not ", 0), 0u) << what << ", x11 chosen: " << r.out
                                                              << r.err;
      EXPECT_EQ(r.err.find("norvu: "), std::string::npos) << what << ", x11 chosen: " << r.err;
    }
  }
}

// make run's launcher starts the build folder's game in the build folder, where its data files
// are: under Xvfb the start screen is the well's picture, and q ends it with status 0.
TEST(NoDisplay, MakeRunsLauncherStartsTheGameWithADisplay) {
  xserver x;
  ASSERT_TRUE(x.start()) << xvfb_failure(x);
  empty_dir home;
  game g(x, home.path);
  ASSERT_TRUE(g.start(player_env({}), {NORVU_RUN_LAUNCHER}));
  ASSERT_TRUE(g.find_window()) << "no window; status " << g.status << "\nstderr: " << g.err();
  picture back, shot;
  ASSERT_TRUE(read_png(std::string(NORVU_ASSETS) + "/back.png", back));
  EXPECT_TRUE(g.wait_for([&](const picture &p) {
    return p.w == 200 && p.h == 450 && differing(p, back, 0, 0, 200, 400, 8).count == 0;
  }, LOADED_MS, &shot)) << differing(shot, back, 0, 0, 200, 400, 8).count << " well pixels differ";
  ASSERT_TRUE(g.key("q"));
  EXPECT_EQ(g.wait_exit(), 0) << g.err();
}

/* ---- Window scaling through sdl12-compat. */

// SDL12COMPAT_WINDOW_SCALING=2 doubles the window while the game still draws 200 x 450: every
// pixel of the plain window's start screen comes back as a 2 x 2 block (the launcher asks for
// whole pixels, so the well's one-pixel grid lines stay sharp), and q ends it with status 0.
// The game runs on the side folder's sdl12-compat, which the launcher preloads, or on the
// system's library where that is sdl12-compat itself.
TEST(WindowScaling, DoublesTheWindowAndThePicture) {
  if (!side_compat() && !is_sdl12_compat(system_sdl())) {
    GTEST_SKIP() << "no sdl12-compat: the system's SDL 1.2 is the classic library, and "
                    "libsdl1.2-compat is not installed beside it";
  }
  xserver x;
  // The screen holds a doubled window whole, so that all of it can be read back.
  ASSERT_TRUE(x.start(15000, "1024x1024x24"));
  empty_dir home;
  picture plain, scaled;
  for (int scale : {1, 2}) {
    std::vector<std::string> set;
    if (scale == 2) set.push_back("SDL12COMPAT_WINDOW_SCALING=2");
    game g(x, home.path);
    ASSERT_TRUE(g.start(player_env(set), {launcher(deb_tree)}));
    ASSERT_TRUE(g.find_window()) << "scale " << scale << ": no window; " << g.err();
    int w = 0, h = 0;
    ASSERT_TRUE(g.window_size(w, h));
    EXPECT_EQ(w, 200 * scale);
    EXPECT_EQ(h, 450 * scale);
    picture &shot = scale == 1 ? plain : scaled;
    // The start screen's first frame, the well and the title in one update: the title is there.
    g.wait_for([&](const picture &p) { return bright(p, 0, 400 * scale, p.w, p.h - 400 * scale).count > 0; },
               LOADED_MS, &shot);
    save_screenshot(shot, "install-scaling-" + std::to_string(scale) + "x");
    ASSERT_TRUE(g.key("q"));
    EXPECT_EQ(g.wait_exit(), 0) << g.err();
  }
  ASSERT_EQ(describe(plain), "200x450");
  ASSERT_EQ(describe(scaled), "400x900");
  int off = 0, first_x = -1, first_y = -1;
  for (int y = 0; y < 900; y++) {
    for (int x2 = 0; x2 < 400; x2++) {
      const uint8_t *p = plain.at(x2 / 2, y / 2), *q = scaled.at(x2, y);
      bool same = true;
      for (int ch = 0; ch < 3; ch++) same = same && std::abs(p[ch] - q[ch]) <= 8;
      if (!same && off++ == 0) {
        first_x = x2;
        first_y = y;
      }
    }
  }
  EXPECT_EQ(off, 0) << off << " pixels of the doubled window are not their plain pixel; first at ("
                    << first_x << ", " << first_y << "); see install-scaling-*.png";
}

#ifdef NORVU_FOREIGN_ROOT_BASE
/* ---- The cross-built package on a machine of its own architecture, under the emulator. */

namespace {

// The .deb that stage.sh made for this build.
std::string staged_deb() {
  for (const fs::directory_entry &e : fs::directory_iterator(NORVU_DEB_STAGE)) {
    std::string name = e.path().filename().string();
    if (name.rfind("norvu_", 0) == 0 && e.path().extension() == ".deb") return e.path().string();
  }
  return "";
}

// The start screen: the well's picture over the top 400 rows and the title below, settled.
bool start_screen(game &g, const picture &back, picture &shot) {
  bool drawn = g.wait_for([&](const picture &p) {
    return p.w == 200 && p.h == 450 && differing(p, back, 0, 0, 200, 400, QUANT).count == 0 &&
           bright(p, 0, 400, 200, 50).count > 0;
  }, 10000, &shot);
  return drawn && g.settle(300, 5000, &shot);
}

}  // namespace

// The package installed with dpkg into a fresh root of its architecture (foreign_root.sh) and
// the game started there through its launcher, as a player of that machine would: its start
// screen is the native build's, pixel for pixel, on the same X server; Return starts a game,
// the keys move and drop its piece, and q ends it with status 0. What the emulator cannot show
// (the memory ordering of the real processor, its page size) is left to the README.
TEST(ForeignRoot, InstalledGamePlaysAsTheNativeBuildDoes) {
  empty_dir scratch;
  const std::string deb = staged_deb(), root = scratch.file("root");
  ASSERT_NE(deb, "") << "no .deb in " << NORVU_DEB_STAGE;
  run_result setup = run_bounded({"sh", NORVU_FOREIGN_ROOT_SCRIPT, NORVU_FOREIGN_ROOT_BASE, deb, root},
                                 "/", {}, 120000);
  ASSERT_EQ(setup.status, 0) << setup.out << setup.err;

  xserver x;
  ASSERT_TRUE(x.start()) << x.log;
  picture back, native, shot;
  ASSERT_TRUE(read_png(std::string(NORVU_ASSETS) + "/back.png", back));
  {
    // The machine's own build, in its build folder beside its data files.
    game g(x, NORVU_NATIVE_BUILD);
    ASSERT_TRUE(g.start({"LD_PRELOAD"}, {NORVU_NATIVE_BUILD "/norvu"}));
    ASSERT_TRUE(g.find_window()) << "the native build " NORVU_NATIVE_BUILD "/norvu showed no window: "
                                 << g.err();
    ASSERT_TRUE(start_screen(g, back, native)) << "the native build's start screen";
    ASSERT_TRUE(g.key("q"));
    ASSERT_EQ(g.wait_exit(), 0);
  }

  game g(x, scratch.path);
  ASSERT_TRUE(g.start(player_env({}), {"chroot", root, "/usr/games/norvu"}));
  ASSERT_TRUE(g.find_window()) << "no window; status " << g.status << "\nstdout: " << g.out()
                               << "\nstderr: " << g.err();
  bool drawn = start_screen(g, back, shot);
  save_screenshot(shot, "foreign-root-start");
  ASSERT_TRUE(drawn) << "the installed game's start screen (" << describe(shot) << ")";
  EXPECT_EQ(differing(shot, native, 0, 0, 200, 450, 0).count, 0)
      << "the start screen differs from the native build's: "
      << show(differing(shot, native, 0, 0, 200, 450, 0));

  ASSERT_TRUE(g.key("Return"));
  EXPECT_TRUE(g.wait_for([&](const picture &p) {
    return p.w == 200 && differing(p, native, 0, 0, 200, 400, QUANT).count > 0;
  }, 10000, &shot)) << "Return started no game: no piece in the well";
  ASSERT_TRUE(g.keys({"Left", "Up", "space"}));
  g.settle(300, 5000, &shot);
  save_screenshot(shot, "foreign-root-played");
  ASSERT_TRUE(g.key("q"));
  EXPECT_EQ(g.wait_exit(), 0) << "stderr: " << g.err();
  EXPECT_EQ(g.out(), "");
  EXPECT_EQ(g.err(), "");
}
#endif
