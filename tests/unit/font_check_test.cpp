// font_check_test.cpp -- the glyph check of start-up refuses no real font: every font file of
// the Debian font packages tools/facts.sh names (real_fonts) that are installed passes it at
// both sizes the game opens.
#include <SDL_ttf.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "game/state.h"
#include "gfx/font_check.h"
#include "gfx/status.h"
#include "support/fixture.h"

namespace {

// The packages, separated by spaces (NORVU_REAL_FONTS, from tools/facts.sh through CMake).
std::vector<std::string> font_packages() {
  std::vector<std::string> packages;
  std::istringstream words(NORVU_REAL_FONTS);
  for (std::string p; words >> p;) packages.push_back(p);
  return packages;
}

// The font files a Debian package installed, by dpkg's list; none when it is not installed.
std::vector<std::string> font_files(const std::string &package) {
  std::vector<std::string> files;
#ifndef _WIN32
  FILE *list = popen(("dpkg-query -L " + package + " 2>/dev/null").c_str(), "r");
  if (list == nullptr) return files;
  char line[4096];
  while (fgets(line, sizeof line, list)) {
    std::string path(line);
    if (!path.empty() && path.back() == '\n') path.pop_back();
    for (const char *ext : {".ttf", ".otf", ".ttc", ".t1", ".pfb"}) {
      std::string e(ext);
      if (path.size() > e.size() && path.compare(path.size() - e.size(), e.size(), e) == 0)
        files.push_back(path);
    }
  }
  pclose(list);
#else
  (void)package;
#endif
  return files;
}

TEST(FontCheck, PassesEveryFontOfTheDebianFontPackages) {
  ensure_sdl();
  presentation_guard keep;  // the game's font, back whatever fails
  int checked = 0;
  std::string missing;
  for (const std::string &package : font_packages()) {
    std::vector<std::string> files = font_files(package);
    if (files.empty()) missing += std::string(" ") + package;
    for (const std::string &path : files) {
      for (int points : {32, 24}) {
        font = TTF_OpenFont(path.c_str(), points);
        if (font == nullptr) continue;  // not a face FreeType reads alone (a Type 1's metrics)
        TTF_SetFontStyle(font, TTF_STYLE_NORMAL);
        int passes = points == 32 ? font_draws_title() : font_draws_panel();
        EXPECT_TRUE(passes) << path << " at " << points << " pt: " << SDL_GetError();
        TTF_CloseFont(font);
        checked++;
      }
    }
  }
  printf("%d fonts and sizes checked; not installed:%s\n", checked, missing.empty() ? " none" : missing.c_str());
  if (checked == 0) GTEST_SKIP() << "none of the font packages is installed";
}

}  // namespace
