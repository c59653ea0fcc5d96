// descriptors_test.cpp -- a picture the loader refuses leaves no file open behind it.
//
// A FILE left open after a refusal is still reachable, so the leak check at exit never reports
// it; the process's descriptor table (/proc/self/fd) does.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "gfx/png_file.h"
#include "scratch.h"
#include "support/fixture.h"

namespace {

// The descriptors open in this process, by number.
std::set<std::string> open_descriptors() {
  std::set<std::string> fds;
  for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd"))
    fds.insert(entry.path().filename().string());
  return fds;
}

std::string listed(const std::set<std::string> &fds) {
  std::string out;
  for (const std::string &fd : fds) out += " " + fd;
  return out;
}

}  // namespace

TEST(PictureFiles, LoadingOpensNoDescriptorThatStaysOpen) {
  ensure_sdl();
  std::string blocks = read_asset("blocks.png");
  ASSERT_FALSE(blocks.empty());
  struct picture_case {
    const char *what;
    std::function<void(const scratch_dir &)> make;  // puts the case at picture.png
    bool loads;
  } cases[] = {
      {"a text file", [](const scratch_dir &d) { d.write("picture.png", "Not a picture.\n"); },
       false},
      {"an empty file", [](const scratch_dir &d) { d.write("picture.png", ""); }, false},
      {"a PNG cut in half",
       [&](const scratch_dir &d) { d.write("picture.png", blocks.substr(0, blocks.size() / 2)); },
       false},
      {"a picture in another format (binary PPM)",
       [](const scratch_dir &d) { d.write("picture.png", "P6\n2 1\n255\n" + std::string(6, 'x')); },
       false},
      {"a folder", [](const scratch_dir &d) { mkdir(d.file("picture.png").c_str(), 0755); },
       false},
      {"a FIFO without a writer",
       [](const scratch_dir &d) { mkfifo(d.file("picture.png").c_str(), 0644); }, false},
      {"the shipped blocks.png", [&](const scratch_dir &d) { d.write("picture.png", blocks); },
       true},
  };
  for (const picture_case &c : cases) {
    SCOPED_TRACE(c.what);
    scratch_dir dir;
    c.make(dir);
    std::string path = dir.file("picture.png");
    std::set<std::string> before = open_descriptors();
    SDL_Surface *picture = load_png_file(path.c_str());
    std::set<std::string> after = open_descriptors();
    EXPECT_EQ(picture != nullptr, c.loads) << SDL_GetError();
    if (picture) SDL_FreeSurface(picture);
    EXPECT_EQ(listed(after), listed(before)) << "descriptors open after the load (left) and "
                                                "before it (right)";
  }
}
