// fail.cpp -- the one way out of a program that cannot go on.
#include "sys/fail.h"

#include <cstdarg>
#include <cstdlib>

#include <SDL.h>

#include "sys/fail_box.h"

void fail(FILE *stream, const char *format, ...) {
  va_list args;
  va_start(args, format);
  va_list for_box;
  va_copy(for_box, args);
  vfprintf(stream, format, args);
  va_end(args);
  // exit runs TTF_Quit and SDL_Quit before it flushes the streams: a handler that dies or
  // hangs on the way must not take a buffered line with it.
  fflush(stream);
  // Started without a console or a redirection, as a double-click starts a Windows program,
  // the program has printed into nothing: the player reads the line in a box instead.
  if (stream_goes_nowhere(stream)) show_fail_box(format, for_box);
  va_end(for_box);
  exit(1);
}

const char *sdl_reason(const char *fallback) {
  const char *reason = SDL_GetError();
  return reason != nullptr && reason[0] != '\0' ? reason : fallback;
}
