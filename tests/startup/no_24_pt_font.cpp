// no_24_pt_font.cpp -- preloaded into the game by the start-up tests: the font opens at every
// size but 24 points. No data file can arrange that: every cut of the shipped font that opens
// at 32 points also opens at 24.
#include <SDL.h>
#include <SDL_ttf.h>
#include <dlfcn.h>

extern "C" TTF_Font *TTF_OpenFont(const char *file, int ptsize) {
  using open_fn = TTF_Font *(*)(const char *, int);
  static open_fn open = reinterpret_cast<open_fn>(dlsym(RTLD_NEXT, "TTF_OpenFont"));
  if (ptsize == 24 || open == nullptr) {
    SDL_SetError("no face at %d points in %s", ptsize, file);
    return nullptr;
  }
  return open(file, ptsize);
}
