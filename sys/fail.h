// fail.h -- the one way out of a program that cannot go on.
#pragma once

#include <cstdio>

// Prints the line made from format and its arguments on stream, flushes it and ends the
// process with status 1; the exit handlers (TTF_Quit, SDL_Quit) run. The format carries its
// own newline. Called for every fatal line: at start-up, and by make_layer when a game's layer
// cannot be made.
[[noreturn]] void fail(FILE *stream, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
