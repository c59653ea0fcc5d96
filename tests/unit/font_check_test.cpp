// font_check_test.cpp -- the glyph check of start-up refuses no real font: every font file of
// the Debian font packages below that are installed passes it at both sizes the game opens;
// nor does the check of the texts' fit in the strip, but for a few of Noto's tallest.
#include <SDL_ttf.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/state.h"
#include "gfx/font_check.h"
#include "gfx/status.h"
#include "gfx/text_fit.h"
#include "support/fixture.h"

namespace {

const char *const PACKAGES[] = {"fonts-dejavu-core", "fonts-liberation", "fonts-urw-base35",
                                "fonts-noto-core", "fonts-roadgeek"};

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
  TTF_Font *game_font = font;
  int checked = 0;
  std::string missing;
  for (const char *package : PACKAGES) {
    std::vector<std::string> files = font_files(package);
    if (files.empty()) missing += std::string(" ") + package;
    for (const std::string &path : files) {
      for (int points : {32, 24}) {
        font = TTF_OpenFont(path.c_str(), points);
        if (font == nullptr) continue;  // not a face FreeType reads alone (a Type 1's metrics)
        TTF_SetFontStyle(font, TTF_STYLE_NORMAL);
        int passes = points == 32 ? font_draws_text("NORVU") : font_draws_panel();
        EXPECT_TRUE(passes) << path << " at " << points << " pt: " << SDL_GetError();
        TTF_CloseFont(font);
        checked++;
      }
    }
  }
  font = game_font;
  printf("%d fonts and sizes checked; not installed:%s\n", checked, missing.empty() ? " none" : missing.c_str());
  if (checked == 0) GTEST_SKIP() << "none of the font packages is installed";
}

// The texts of every font of the families a player is likely to pick fit the strip below the
// well at both sizes: a rule that refused them would be too strict. Some of Noto's fonts for
// scripts that stack marks high and low have lines taller than the strip: those are refused,
// as they must be, and only counted here.
TEST(FontCheck, TheTextsOfTheCommonFontsFitTheStrip) {
  ensure_sdl();
  TTF_Font *game_font = font;
  int checked = 0, tall = 0;
  for (const char *package : PACKAGES) {
    bool counted_only = std::string(package) == "fonts-noto-core";
    for (const std::string &path : font_files(package)) {
      for (int points : {32, 24}) {
        font = TTF_OpenFont(path.c_str(), points);
        if (font == nullptr) continue;
        TTF_SetFontStyle(font, TTF_STYLE_NORMAL);
        int fits = points == 32 ? font_fits_strip({"NORVU"}) : font_fits_panel();
        if (counted_only)
          tall += !fits;
        else
          EXPECT_TRUE(fits) << path << " at " << points << " pt: " << SDL_GetError();
        TTF_CloseFont(font);
        checked++;
      }
    }
  }
  font = game_font;
  printf("%d fonts and sizes checked, %d of Noto's refused\n", checked, tall);
  if (checked == 0) GTEST_SKIP() << "none of the font packages is installed";
}

}  // namespace
