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

// Loads the PNG image in the file `name` (relative to the working directory) with SDL_image's
// PNG reader alone: a new surface the caller owns, or null with SDL_GetError saying why, never
// empty. Another format, a file cut short, a folder or a FIFO is refused, never read for ever;
// so is a picture too big for an SDL 1.2 surface, from its header, before anything is decoded.
// A grey picture with a transparent level comes back in its greys with that level as its colour
// key. A picture of more pixels than `limit` allows is refused from its header too, with the
// limit in the reason.
SDL_Surface *load_png_file(const char *name, const png_limit &limit = {});

// load_png_file, or the file's start-up line on standard output ("Could not load NAME: why")
// and the end of the process with status 1. Called for blocks.png and back.png.
SDL_Surface *load_png_or_fail(const char *name, const png_limit &limit);
