// start_screen.cpp -- the native build's start screen as the browser tests compare it: the
// screen's 16-bit pixels, row by row, each as two bytes (low byte first), in the file named.
#include <cstdio>

#include "game/state.h"
#include "support/fixture.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: web_start_screen OUT\n");
    return 2;
  }
  SDL_Surface *s = start_screen();
  if (s == nullptr || s->format->BytesPerPixel != 2 || s->w != SCREEN_W || s->h != SCREEN_H) {
    std::fprintf(stderr, "web_start_screen: no 16-bit start screen of %dx%d\n", SCREEN_W, SCREEN_H);
    return 1;
  }
  FILE *out = std::fopen(argv[1], "wb");
  if (out == nullptr) return 1;
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; y++) {
    const Uint16 *row = reinterpret_cast<const Uint16 *>(static_cast<const Uint8 *>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; x++) {
      unsigned char b[2] = {static_cast<unsigned char>(row[x] & 0xff), static_cast<unsigned char>(row[x] >> 8)};
      std::fwrite(b, 1, 2, out);
    }
  }
  SDL_UnlockSurface(s);
  return std::fclose(out) == 0 ? 0 : 1;
}
