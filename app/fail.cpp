// fail.cpp -- the one way out of a start-up that cannot go on.
#include "app/fail.h"

#include <cstdarg>
#include <cstdlib>

#include <SDL.h>

#include "app/fail_box.h"

void fail(FILE *stream, const char *format, ...) {
  va_list args;
  va_start(args, format);
#ifdef _WIN32
  va_list for_box;
  va_copy(for_box, args);
#endif
  vfprintf(stream, format, args);
  va_end(args);
  // exit runs TTF_Quit and SDL_Quit before it flushes the streams: a handler that dies or
  // hangs on the way must not take a buffered line with it.
  fflush(stream);
#ifdef _WIN32
  // Started without a console or a redirection, as a double-click starts it, the program has
  // printed into nothing: the player reads the line in a box instead.
  if (stream_goes_nowhere(stream)) show_fail_box(format, for_box);
  va_end(for_box);
#endif
  exit(1);
}

const char *sdl_reason(const char *fallback) {
  const char *reason = SDL_GetError();
  return reason != nullptr && reason[0] != '\0' ? reason : fallback;
}
