// video_driver.cpp -- SDL brought up on a video driver that shows a window.
#include "sys/video_driver.h"

#include <SDL.h>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Drivers that draw nowhere a player could see a window: text art on the terminal, memory only.
static const char *const WINDOWLESS[] = {"aalib", "caca", "dummy", "offscreen", "evdev"};

// 1 when SDL_VIDEODRIVER (one name, or for SDL 2 a list separated by commas) names the driver.
static int asked_for(const char *wanted, const char *driver) {
  size_t length = strlen(driver);
  for (const char *p = wanted; *p != '\0';) {
    const char *end = strchr(p, ',');
    size_t n = end ? static_cast<size_t>(end - p) : strlen(p);
    if (n == length && SDL_strncasecmp(p, driver, n) == 0) return 1;
    p += n + (end ? 1 : 0);
  }
  return 0;
}

// Standard output sent to /dev/null and back: a text-art driver writes its terminal set-up at
// start and its reset at shutdown there, which must not come out when it is refused. -1 when
// nothing was moved.
static int mute_stdout() {
#ifndef _WIN32
  fflush(stdout);
  int saved = dup(STDOUT_FILENO);
  int null_fd = open("/dev/null", O_WRONLY);
  if (saved >= 0 && null_fd >= 0 && dup2(null_fd, STDOUT_FILENO) >= 0) {
    close(null_fd);
    return saved;
  }
  if (null_fd >= 0) close(null_fd);
  if (saved >= 0) close(saved);
#endif
  return -1;
}

static void unmute_stdout(int saved) {
#ifndef _WIN32
  if (saved < 0) return;
  fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
#else
  (void)saved;
#endif
}

// A variable set for SDL_Init alone, unless the user set it, and taken away again after.
struct for_init {
  const char *name;
  bool set = false;
};

static void set_for_init(for_init &v, const char *value) {
#ifndef _WIN32
  if (getenv(v.name) == nullptr) v.set = setenv(v.name, value, 1) == 0;
#else
  (void)v;
  (void)value;
#endif
}

static void unset_after_init(const for_init &v) {
#ifndef _WIN32
  if (v.set) unsetenv(v.name);
#else
  (void)v;
#endif
}

int init_sdl(const char **no_window) {
  static char driver[32];
  *no_window = nullptr;
  const char *wanted = SDL_getenv("SDL_VIDEODRIVER");
  bool chosen = wanted != nullptr && wanted[0] != '\0';
  for_init x11{"SDL_VIDEODRIVER"}, caca{"CACA_DRIVER"};
  char display[128] = "";
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)  // the builds whose SDL has an x11 driver
  // With DISPLAY set the window goes to that X display or nowhere. Left to choose, SDL would
  // fall back to another driver where it cannot be opened: for the classic library its text
  // art, whose terminal library ends the process before the game can say why when TERM is
  // unset or unknown.
  const char *in_display = getenv("DISPLAY");
  if (!chosen && in_display != nullptr && in_display[0] != '\0') {
    snprintf(display, sizeof display, "%s", in_display);
    set_for_init(x11, "x11");
  }
#endif
  // A text-art driver SDL picks by itself is refused below: it must not take the terminal on
  // the way, nor end the process over a terminal it does not know.
  if (!chosen) set_for_init(caca, "null");
  int saved = chosen ? -1 : mute_stdout();
  int result = SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO);
  if (result != 0 && x11.set) {
    char reason[256];
    snprintf(reason, sizeof reason, "%s", SDL_GetError());
    SDL_SetError("%s (SDL's x11 driver, for the X display %s)",
                 reason[0] != '\0' ? reason : "SDL gave no reason", display);
  }
  unset_after_init(x11);
  unset_after_init(caca);
  if (result == 0 && SDL_VideoDriverName(driver, sizeof driver) != nullptr &&
      !(chosen && asked_for(wanted, driver))) {
    for (const char *name : WINDOWLESS) {
      if (SDL_strcasecmp(driver, name) == 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        *no_window = driver;
        break;
      }
    }
  }
  unmute_stdout(saved);
  return result;
}
