// start_screen.cpp -- the native build's pictures as the browser tests compare them: the start
// screen, and the screen once the status panel shows 0 to 4 cleared rows (a lock clears at
// most four). Each file holds the
// screen's 16-bit pixels row by row, two bytes each, low byte first.
#include <cstdio>
#include <string>

#include "game/drop.h"
#include "game/state.h"
#include "gfx/status.h"
#include "support/fixture.h"

static int write_screen(SDL_Surface *s, const std::string &name) {
  FILE *out = std::fopen(name.c_str(), "wb");
  if (out == nullptr) return 0;
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; y++) {
    const Uint16 *row = reinterpret_cast<const Uint16 *>(static_cast<const Uint8 *>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; x++) {
      unsigned char b[2] = {static_cast<unsigned char>(row[x] & 0xff), static_cast<unsigned char>(row[x] >> 8)};
      std::fwrite(b, 1, 2, out);
    }
  }
  SDL_UnlockSurface(s);
  return std::fclose(out) == 0;
}

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: web_start_screen OUT-PREFIX\n");
    return 2;
  }
  SDL_Surface *s = start_screen();
  if (s == nullptr || s->format->BytesPerPixel != 2 || s->w != SCREEN_W || s->h != SCREEN_H) {
    std::fprintf(stderr, "web_start_screen: no 16-bit start screen of %dx%d\n", SCREEN_W, SCREEN_H);
    return 1;
  }
  std::string prefix = argv[1];
  if (!write_screen(s, prefix + "start.raw")) return 1;
  for (int n = 0; n <= 4; n++) {
    draw_status(n, level_for(n));
    if (!write_screen(screen, prefix + "panel-" + std::to_string(n) + ".raw")) return 1;
  }
  return 0;
}
