// fail.h -- the one way out of a program that cannot go on.
#pragma once

#include <cstdio>

// Prints the line made from format and its arguments on stream, flushes it and ends the
// process with status 1; the exit handlers (TTF_Quit, SDL_Quit) run. The format carries its
// own newline. Called for every fatal line: at start-up, and by make_layer when a game's layer
// cannot be made.
[[noreturn]] void fail(FILE *stream, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

// SDL_GetError's text, or fallback where SDL failed without saying why (sdl12-compat's video
// mode on a visual it cannot use, say): a start-up line never ends in an empty reason.
const char *sdl_reason(const char *fallback);
