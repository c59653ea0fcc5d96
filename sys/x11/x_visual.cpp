// x_visual.cpp -- a window visual the classic SDL 1.2 can draw into, on a screen deeper than that.
#include "sys/x_visual.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

// sdl12-compat numbers itself 1.2.50 and on.
static bool classic_sdl() {
  const SDL_version *v = SDL_Linked_Version();
  return v->major == 1 && v->minor == 2 && v->patch < 50;
}

const char *choose_x_visual() {
  static char reason[160];
  const char *display_name = getenv("DISPLAY");
  if (!classic_sdl() || display_name == nullptr || display_name[0] == '\0' ||
      getenv("SDL_VIDEO_X11_VISUALID") != nullptr)
    return nullptr;
  const char *wanted = getenv("SDL_VIDEODRIVER");
  if (wanted != nullptr && wanted[0] != '\0' && SDL_strcasecmp(wanted, "x11") != 0) return nullptr;
  Display *display = XOpenDisplay(nullptr);
  if (display == nullptr) return nullptr;  // SDL_Init says so in its own line
  int screen = DefaultScreen(display), depth = DefaultDepth(display, screen);
  const char *result = nullptr;
  XVisualInfo visual;
  if (depth <= 24) {
    // the default visual is one the library draws into
  } else if (XMatchVisualInfo(display, screen, 24, TrueColor, &visual)) {
    char id[32];
    snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(visual.visualid));
    setenv("SDL_VIDEO_X11_VISUALID", id, 1);
  } else {
    snprintf(reason, sizeof reason,
             "the X screen is %d bits deep and offers no 24-bit TrueColor visual, the deepest "
             "this SDL 1.2 draws into",
             depth);
    result = reason;
  }
  XCloseDisplay(display);
  return result;
}
