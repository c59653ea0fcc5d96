// png_file.h -- the data files' pictures read as PNG images and nothing else.
#pragma once

#include <SDL.h>

// The PNG image in file `name` as a new surface the caller owns (a transparent grey as its
// colour key), or null with SDL_GetError saying why: another format, a cut file, a folder, a
// FIFO or a picture too big for SDL 1.2 is refused undecoded. Called by load_png_or_fail.
SDL_Surface *load_png_file(const char *name);

// load_png_file, or the file's start-up line on standard output ("Could not load NAME: why")
// and the end of the process with status 1. Called for blocks.png and back.png.
SDL_Surface *load_png_or_fail(const char *name);
