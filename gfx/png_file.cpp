// png_file.cpp -- reads a PNG file through a reader that cannot loop on a file cut short.
#include "gfx/png_file.h"

#include <SDL_image.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/fail.h"

static const unsigned char PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

static FILE *file_of(SDL_RWops *rw) { return static_cast<FILE *>(rw->hidden.unknown.data1); }

// SDL_image's PNG reader never looks at how much a read delivered: past the end of a file cut
// short, libpng would meet the last chunk header again and again, for ever. Whatever lies past
// the end therefore reads as zeros (and the short count is reported): libpng soon finds an
// invalid chunk or a bad checksum there and gives up.
static int read_or_zeros(SDL_RWops *rw, void *ptr, int size, int count) {
  if (size <= 0 || count <= 0) return 0;
  size_t got = fread(ptr, static_cast<size_t>(size), static_cast<size_t>(count), file_of(rw));
  memset(static_cast<char *>(ptr) + got * size, 0,
         (static_cast<size_t>(count) - got) * static_cast<size_t>(size));
  return static_cast<int>(got);
}

static int seek_file(SDL_RWops *rw, int offset, int whence) {
  if (fseek(file_of(rw), offset, whence) != 0) return -1;
  return static_cast<int>(ftell(file_of(rw)));
}

static int write_nothing(SDL_RWops *, const void *, int, int) { return -1; }

static int close_nothing(SDL_RWops *) { return 0; }

// The file open for reading if it is a plain file, else null with the reason set. A FIFO or a
// device is refused before it is opened, so nothing waits for a writer.
static FILE *open_plain_file(const char *name) {
  struct stat st;
  if (stat(name, &st) != 0) {
    SDL_SetError("Couldn't open %s: %s", name, strerror(errno));
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    SDL_SetError("%s is %s", name, S_ISDIR(st.st_mode) ? "a directory" : "not a plain file");
    return nullptr;
  }
  FILE *file = fopen(name, "rb");
  if (file == nullptr) SDL_SetError("Couldn't open %s: %s", name, strerror(errno));
  return file;
}

SDL_Surface *load_png_file(const char *name) {
  FILE *file = open_plain_file(name);
  if (file == nullptr) return nullptr;

  unsigned char head[sizeof PNG_SIGNATURE];
  size_t got = fread(head, 1, sizeof head, file);
  SDL_Surface *image = nullptr;
  if (ferror(file)) {
    SDL_SetError("Couldn't read %s: %s", name, strerror(errno));
  } else if (got != sizeof head || memcmp(head, PNG_SIGNATURE, sizeof head) != 0) {
    SDL_SetError("not a PNG image");
  } else if (SDL_RWops *rw = SDL_AllocRW()) {
    rewind(file);
    rw->read = read_or_zeros;
    rw->seek = seek_file;
    rw->write = write_nothing;
    rw->close = close_nothing;
    rw->hidden.unknown.data1 = file;
    SDL_ClearError();
    image = IMG_LoadPNG_RW(rw);
    if (image == nullptr && SDL_GetError()[0] == '\0') SDL_SetError("not a PNG image");
    SDL_FreeRW(rw);
  }
  fclose(file);
  return image;
}

SDL_Surface *load_png_or_fail(const char *name) {
  SDL_Surface *image = load_png_file(name);
  if (image == nullptr) fail(stdout, "Could not load %s: %s\n", name, SDL_GetError());
  return image;
}
