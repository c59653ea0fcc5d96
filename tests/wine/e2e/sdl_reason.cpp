// sdl_reason.cpp -- a Windows program beside the wine tests: the reason this build gives for a
// data file it cannot open, as the game's line carries it: the game's PNG loader over the
// Windows C library for a picture, SDL_ttf over the zip's SDL.dll for the font.
// Usage (under wine, in the folder to look in): sdl_reason picture NAME | sdl_reason font NAME
// Prints SDL_GetError() after the failed load, one line on standard output; status 0 when the
// load failed as asked, 2 when it did not fail.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstring>

#include "gfx/png_file.h"

int main(int argc, char **argv) {
  if (argc != 3) return 2;
  // Initialised as the game is when it loads its files.
  if (SDL_Init(SDL_INIT_TIMER) != 0 || TTF_Init() < 0) return 2;
  bool failed = false;
  if (strcmp(argv[1], "picture") == 0) {
    failed = load_png_file(argv[2]) == nullptr;
  } else if (strcmp(argv[1], "font") == 0) {
    failed = TTF_OpenFont(argv[2], 32) == nullptr;
  }
  if (!failed) return 2;
  printf("%s\n", SDL_GetError());
  fflush(stdout);
  TTF_Quit();
  SDL_Quit();
  return 0;
}
