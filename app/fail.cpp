// fail.cpp -- the one way out of a start-up that cannot go on.
#include "app/fail.h"

#include <cstdarg>
#include <cstdlib>

void fail(FILE *stream, const char *format, ...) {
  va_list args;
  va_start(args, format);
  vfprintf(stream, format, args);
  va_end(args);
  // exit runs TTF_Quit and SDL_Quit before it flushes the streams: a handler that dies or
  // hangs on the way must not take a buffered line with it.
  fflush(stream);
  exit(1);
}
