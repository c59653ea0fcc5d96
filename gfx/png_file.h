// png_file.h -- the data files' pictures read as PNG images and nothing else.
#pragma once

#include <SDL.h>

#include <cstdint>

// The most pixels the game has a use for in a picture, and the words of the reason for one
// that has more: "<who> <max_pixels> (<why>)".
struct png_limit {
  uint64_t max_pixels = UINT64_MAX;
  const char *who = "";  // "a tile strip may have"
  const char *why = "";  // "500 tiles"
};

// The PNG image in file `name` as a new surface the caller owns (a transparent grey as its
// colour key), or null with SDL_GetError saying why, never empty: another format, a cut file,
// a folder, a FIFO, a picture too big for SDL 1.2 or of more pixels than `limit` allows is
// refused undecoded. Called by load_png_or_fail.
SDL_Surface *load_png_file(const char *name, const png_limit &limit = {});

// load_png_file, or the file's start-up line on standard output ("Could not load NAME: why")
// and the end of the process with status 1. Called for blocks.png and back.png.
SDL_Surface *load_png_or_fail(const char *name, const png_limit &limit);
