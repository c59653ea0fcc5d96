// update_watch.cpp -- SDL_UpdateRect and SDL_UpdateRects, noted on their way to SDL's own.
#include "support/update_watch.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

// Only the main thread draws (the game's rule), so no lock here.
static std::vector<SDL_Rect> updates;
// SDL's own SDL_UpdateRect may call SDL_UpdateRects through the same table of symbols: that
// inner call is the same update and is not noted twice.
static bool inside_update_rect = false;

using rect_fn = void (*)(SDL_Surface *, Sint32, Sint32, Uint32, Uint32);
using rects_fn = void (*)(SDL_Surface *, int, SDL_Rect *);

template <class F> static F real(const char *name) {
  static_assert(sizeof(F) == sizeof(void *));
  void *p = dlsym(RTLD_NEXT, name);
  if (p == nullptr) {
    fprintf(stderr, "update_watch: cannot find SDL's %s: %s\n", name, dlerror());
    abort();
  }
  return reinterpret_cast<F>(p);
}

extern "C" void SDL_UpdateRect(SDL_Surface *surface, Sint32 x, Sint32 y, Uint32 w, Uint32 h) {
  static rect_fn update = real<rect_fn>("SDL_UpdateRect");
  updates.push_back({static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
                     static_cast<Uint16>(h)});
  inside_update_rect = true;
  update(surface, x, y, w, h);
  inside_update_rect = false;
}

extern "C" void SDL_UpdateRects(SDL_Surface *surface, int count, SDL_Rect *rects) {
  static rects_fn update = real<rects_fn>("SDL_UpdateRects");
  if (!inside_update_rect) updates.insert(updates.end(), rects, rects + count);
  update(surface, count, rects);
}

const std::vector<SDL_Rect> &screen_updates() { return updates; }
void clear_updates() { updates.clear(); }
