// font_check_test.cpp -- the glyph check of start-up refuses no real font (every font file of
// the Debian font packages tools/facts.sh names (real_fonts) that are installed passes it at
// both sizes the game opens, nor does the check of the texts' fit in the strip, but for a few
// of Noto's tallest), and refuses a font that would draw one pair of the game's characters
// outside the surface.
#include <SDL_ttf.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/state.h"
#include "gfx/font_check.h"
#include "gfx/status.h"
#include "font_edit.h"
#include "gfx/text_fit.h"
#include "scratch.h"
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

// Fonts unsafe for one ordered pair alone (in the characters drawn at the size that holds it):
// the check of that size must refuse the pair in whichever order the digits come, and the
// title's pairs only as the title draws them, naming the glyph and the one before it.
TEST(FontCheck, RefusesAFontUnsafeForOnePairDrawnInThatOrder) {
  ensure_sdl();
  TTF_Font *game_font = font;
  empty_dir dir;
  for (const pair_font &c : fonts_unsafe_for_one_pair(read_asset("pakenham.ttf"))) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.content.empty()) << "the shipped font has not the glyphs to change";
    ASSERT_TRUE(write_file(dir.file("font.ttf"), c.content));
    font = TTF_OpenFont(dir.file("font.ttf").c_str(), c.points);
    ASSERT_NE(font, nullptr) << SDL_GetError();
    TTF_SetFontStyle(font, TTF_STYLE_NORMAL);
    // The characters of the texts drawn at the size, the labels' apart from the digits'.
    const std::vector<std::string> texts =
        c.points == 32 ? std::vector<std::string>{"NORVU"}
                       : std::vector<std::string>{"Lines:Level:", "0123456789"};
    std::set<std::string> unsafe;
    for (const std::string &chars : texts)
      for (char a : chars)
        for (char b : chars)
          if (!font_draws_text(std::string{a, b}.c_str())) unsafe.insert(std::string{a, b});
    EXPECT_EQ(unsafe, std::set<std::string>{c.pair}) << "not the fixture it claims";
    SDL_ClearError();
    int passes = c.points == 32 ? font_draws_text("NORVU") : font_draws_panel();
    std::string reason = c.line.empty() ? "" : c.line.substr(c.line.find(": ") + 2);
    EXPECT_EQ(passes, c.line.empty());
    EXPECT_TRUE(matches_pattern(SDL_GetError(), reason))
        << "the reason [" << SDL_GetError() << "] is not [" << reason << "]";
    TTF_CloseFont(font);
  }
  font = game_font;
}

// The texts of every font of the families a player is likely to pick fit the strip below the
// well at both sizes: a rule that refused them would be too strict. Some of Noto's fonts for
// scripts that stack marks high and low have lines taller than the strip: those are refused,
// as they must be, and only counted here.
TEST(FontCheck, TheTextsOfTheCommonFontsFitTheStrip) {
  ensure_sdl();
  TTF_Font *game_font = font;
  int checked = 0, tall = 0;
  for (const std::string &package : font_packages()) {
    bool counted_only = package == "fonts-noto-core";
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
