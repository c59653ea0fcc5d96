// bare.cpp -- the floor: the least an SDL 1.2 program with the game's window and event loop
// costs. Same video mode, timer subsystem up, blocks in SDL_WaitEvent, and moves a filled
// rectangle one step on Left and Right with a one-rectangle update. q or closing ends it.
// With --tick it also moves the rectangle a step down or back up twice a second from an SDL
// timer, as gravity moves the game's piece: what the library charges for those updates.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

static Uint32 tick(Uint32 interval, void *) {
  SDL_Event event = {};
  event.type = SDL_USEREVENT;
  SDL_PushEvent(&event);
  return interval;
}

int main(int argc, char **argv) {
  if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) != 0) {
    fprintf(stderr, "bare: SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  atexit(SDL_Quit);
  SDL_Surface *screen = SDL_SetVideoMode(200, 450, 16, SDL_HWSURFACE);
  if (screen == nullptr) {
    fprintf(stderr, "bare: SDL_SetVideoMode: %s\n", SDL_GetError());
    return 1;
  }
  SDL_WM_SetCaption("Bare", nullptr);
  const Uint32 black = SDL_MapRGB(screen->format, 0, 0, 0);
  const Uint32 colour = SDL_MapRGB(screen->format, 230, 60, 40);
  const Sint16 step = 20;
  SDL_Rect box = {80, 40, 60, 40};  // about the size of a piece
  SDL_FillRect(screen, nullptr, black);
  SDL_FillRect(screen, &box, colour);
  SDL_UpdateRect(screen, 0, 0, 0, 0);

  if (argc > 1 && strcmp(argv[1], "--tick") == 0) SDL_AddTimer(500, tick, nullptr);

  SDL_Event event;
  while (SDL_WaitEvent(&event)) {
    if (event.type == SDL_QUIT) break;
    if (event.type == SDL_USEREVENT) {
      // As large as the game's erase window, 120 x 120, around the old and the new place.
      int x = box.x - 30 < 0 ? 0 : box.x - 30 > 80 ? 80 : box.x - 30;
      SDL_Rect window = {static_cast<Sint16>(x), 20, 120, 120};
      SDL_FillRect(screen, &box, black);
      box.y = static_cast<Sint16>(box.y == 40 ? 60 : 40);
      SDL_FillRect(screen, &box, colour);
      SDL_UpdateRects(screen, 1, &window);
      continue;
    }
    if (event.type != SDL_KEYDOWN) continue;
    SDLKey key = event.key.keysym.sym;
    if (key == SDLK_q) break;
    if (key != SDLK_LEFT && key != SDLK_RIGHT) continue;
    // One window covering the old and the new place, like the game's erase window.
    SDL_Rect window = {static_cast<Sint16>(box.x - step), box.y,
                       static_cast<Uint16>(box.w + 2 * step), box.h};
    SDL_FillRect(screen, &box, black);
    box.x = static_cast<Sint16>(key == SDLK_LEFT ? box.x - step : box.x + step);
    if (box.x < step) box.x = step;
    if (box.x > 200 - step - box.w) box.x = static_cast<Sint16>(200 - step - box.w);
    SDL_FillRect(screen, &box, colour);
    SDL_UpdateRects(screen, 1, &window);
  }
  return 0;
}
