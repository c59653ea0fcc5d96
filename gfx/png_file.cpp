// png_file.cpp -- reads a PNG file through a reader that cannot loop on a file cut short, after
// checking from its header that SDL 1.2 can hold the picture.
#include "gfx/png_file.h"

#include <SDL_image.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "sys/fail.h"

static const unsigned char PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// SDL 1.2 makes no surface this wide or this tall.
constexpr uint32_t SDL_MAX_WIDTH = 16383;
constexpr uint32_t SDL_MAX_HEIGHT = 65535;
// A grey picture's transparency chunks are hidden from SDL_image (see load_png_file); a file
// with more of them than this is not a picture anyone drew.
constexpr int MAX_HIDDEN = 8;

// A run of the file's bytes that SDL_image is not shown: where it starts and its length.
struct byte_run {
  long at, size;
};

// What the chunks before the image data say about the picture. Offsets are in the file.
struct png_header {
  bool has_ihdr = false;  // a well-formed IHDR, checksum right, first; else libpng refuses the file
  uint32_t width = 0, height = 0;
  int bit_depth = 0, colour_type = 0;
  int trns_count = 0;                // tRNS chunks before the first IDAT
  std::vector<byte_run> trns_runs;   // each whole: length, type, data and checksum
  uint32_t trns_length = 0;          // the first one's data length
  unsigned char trns_data[256]{};    // and its data, as far as it goes
  std::vector<byte_run> unused_runs;  // text, time and colour profile chunks, ascending, joined
};

// The file as SDL_image reads it: the bytes of `file` with the runs in `hidden` (ascending,
// apart) left out, read from `pos` on. seen_at[i] is where hidden run i would start in what
// SDL_image sees, skipped[i] how many bytes runs 0 to i leave out.
struct png_source {
  FILE *file = nullptr;
  long pos = 0;
  std::vector<byte_run> hidden;
  std::vector<long> seen_at, skipped;
};

static png_source *source_of(SDL_RWops *rw) {
  return static_cast<png_source *>(rw->hidden.unknown.data1);
}

static uint32_t be32(const unsigned char *p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// The PNG checksum (CRC-32) of n bytes: a chunk's type and data.
static uint32_t png_crc(const unsigned char *p, size_t n) {
  uint32_t crc = 0xffffffffu;
  for (size_t i = 0; i < n; i++) {
    crc ^= p[i];
    for (int bit = 0; bit < 8; bit++) crc = crc >> 1 ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// How many hidden runs start at or before `pos` of what SDL_image sees.
static size_t runs_before(const png_source &s, long pos) {
  return static_cast<size_t>(std::upper_bound(s.seen_at.begin(), s.seen_at.end(), pos) -
                             s.seen_at.begin());
}

// Where the byte that SDL_image sees at `pos` lies in the file.
static long file_offset(const png_source &s, long pos) {
  size_t k = runs_before(s, pos);
  return pos + (k > 0 ? s.skipped[k - 1] : 0);
}

// Hides the runs of a and b (each ascending and apart) from SDL_image, runs that touch joined.
static void hide_runs(png_source &s, const std::vector<byte_run> &a,
                      const std::vector<byte_run> &b) {
  std::vector<byte_run> all(a.size() + b.size());
  std::merge(a.begin(), a.end(), b.begin(), b.end(), all.begin(),
             [](const byte_run &x, const byte_run &y) { return x.at < y.at; });
  for (const byte_run &r : all) {
    if (!s.hidden.empty() && s.hidden.back().at + s.hidden.back().size >= r.at)
      s.hidden.back().size = std::max(s.hidden.back().size, r.at + r.size - s.hidden.back().at);
    else
      s.hidden.push_back(r);
  }
  long total = 0;
  for (const byte_run &r : s.hidden) {
    s.seen_at.push_back(r.at - total);
    total += r.size;
    s.skipped.push_back(total);
  }
}

// SDL_image's PNG reader never looks at how much a read delivered: past the end of a file cut
// short, libpng would meet the last chunk header again and again, for ever. A read that the
// file cannot fill therefore comes back as zeros, whole (and its short count is reported):
// libpng soon finds an invalid chunk, a stream that is not zlib or a bad checksum there and
// gives up, rather than reading on through whatever length a damaged header claims.
static int read_or_zeros(SDL_RWops *rw, void *ptr, int size, int count) {
  if (size <= 0 || count <= 0) return 0;
  png_source &s = *source_of(rw);
  size_t want = static_cast<size_t>(size) * static_cast<size_t>(count), got = 0;
  char *out = static_cast<char *>(ptr);
  while (got < want) {
    long at = file_offset(s, s.pos);
    size_t run = want - got, next = runs_before(s, s.pos);
    if (next < s.hidden.size() && static_cast<size_t>(s.hidden[next].at - at) < run)
      run = static_cast<size_t>(s.hidden[next].at - at);
    if (ftell(s.file) != at && fseek(s.file, at, SEEK_SET) != 0) break;
    size_t n = fread(out + got, 1, run, s.file);
    got += n;
    s.pos += static_cast<long>(n);
    if (n < run) break;
  }
  if (got < want) memset(out, 0, want);
  return static_cast<int>(got / static_cast<size_t>(size));
}

static int seek_file(SDL_RWops *rw, int offset, int whence) {
  png_source &s = *source_of(rw);
  if (whence == SEEK_SET) {
    s.pos = offset;
  } else if (whence == SEEK_CUR) {
    s.pos += offset;
  } else {
    return -1;  // SDL_image never seeks from the end
  }
  if (s.pos < 0) s.pos = 0;
  return static_cast<int>(s.pos);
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

// Chunks the game never uses and libpng would still read through: text (libpng inflates every
// compressed one, each up to its 8 MB limit), times and colour profiles. Hidden from SDL_image,
// they cost no more than their bytes' walk here.
static bool unused_chunk(const unsigned char *type) {
  for (const char *t : {"tEXt", "zTXt", "iTXt", "tIME", "iCCP"})
    if (memcmp(type, t, 4) == 0) return true;
  return false;
}

// Reads the chunk headers after the signature up to the first image data, the file's end or
// the first length libpng would refuse, seeking over every chunk's data. Leaves the file's
// position anywhere.
static png_header read_header(FILE *file) {
  png_header h;
  unsigned char head[8];
  for (int chunk = 0;; chunk++) {
    long at = ftell(file);
    if (at < 0 || fread(head, 1, sizeof head, file) != sizeof head) break;
    uint32_t length = be32(head);
    if (length > 0x7fffffffu) break;
    if (memcmp(head + 4, "IDAT", 4) == 0) break;
    if (chunk == 0) {
      // Type, data and checksum. A header that fails its checksum says nothing about the
      // picture: libpng refuses it with that reason, before it allocates anything.
      unsigned char ihdr[4 + 13 + 4];
      if (memcmp(head + 4, "IHDR", 4) != 0 || length != 13) break;
      memcpy(ihdr, head + 4, 4);
      if (fread(ihdr + 4, 1, sizeof ihdr - 4, file) != sizeof ihdr - 4) break;
      if (png_crc(ihdr, 4 + 13) != be32(ihdr + 4 + 13)) break;
      h.has_ihdr = true;
      h.width = be32(ihdr + 4);
      h.height = be32(ihdr + 8);
      h.bit_depth = ihdr[12];
      h.colour_type = ihdr[13];
      continue;
    }
    if (memcmp(head + 4, "tRNS", 4) == 0) {
      if (h.trns_count == MAX_HIDDEN) {
        h.trns_count++;
        break;
      }
      if (h.trns_count == 0) {
        h.trns_length = length;
        size_t keep = length < sizeof h.trns_data ? length : sizeof h.trns_data;
        if (fread(h.trns_data, 1, keep, file) != keep) break;
        if (fseek(file, at + 8, SEEK_SET) != 0) break;
      }
      h.trns_runs.push_back({at, 12 + static_cast<long>(length)});
      h.trns_count++;
    }
    if (unused_chunk(head + 4)) {
      long size = 12 + static_cast<long>(length);
      if (!h.unused_runs.empty() && h.unused_runs.back().at + h.unused_runs.back().size == at)
        h.unused_runs.back().size += size;
      else
        h.unused_runs.push_back({at, size});
    }
    if (fseek(file, static_cast<long>(length) + 4, SEEK_CUR) != 0) break;
  }
  return h;
}

// Bytes a pixel of the surface SDL_image makes for the picture: one for a palette (unless its
// transparency takes more than one colour key), for grey and for a keyed grey; three for RGB,
// whose transparency is a colour key; four with an alpha channel.
static uint64_t surface_bytes_per_pixel(const png_header &h) {
  switch (h.colour_type) {
    case 2:
      return 3;
    case 3: {
      if (h.trns_count == 0) return 1;
      int keys = 0;
      for (uint32_t i = 0; i < h.trns_length && i < sizeof h.trns_data; i++) {
        if (h.trns_data[i] == 0) keys++;
        else if (h.trns_data[i] != 255) return 4;
      }
      return keys <= 1 ? 1 : 4;
    }
    case 4:
    case 6:
      return 4;
    default:
      return 1;
  }
}

// The bytes SDL allocates for the surface of the decoded picture: its height times its pitch,
// each row padded to a multiple of 4 bytes.
static uint64_t surface_bytes(const png_header &h) {
  uint64_t pitch = (h.width * surface_bytes_per_pixel(h) + 3) & ~uint64_t{3};
  return pitch * h.height;
}

// 1 when SDL 1.2 can hold the decoded picture, else 0 with the reason set. SDL's surfaces stop
// below 16384 pixels across and 65536 down, and it sizes a surface's pixels as height × pitch
// in an int: a picture past either limit is refused before libpng or SDL allocate anything.
// The reasons are formatted here: SDL 1.2's SDL_SetError knows no 64-bit conversion.
static int sdl_can_hold(const png_header &h) {
  if (!h.has_ihdr || h.width == 0 || h.height == 0) return 1;  // libpng refuses those itself
  char reason[128];
  if (h.width > SDL_MAX_WIDTH) {
    snprintf(reason, sizeof reason, "%u \xc3\x97 %u is wider than SDL 1.2 allows", h.width,
             h.height);
  } else if (h.height > SDL_MAX_HEIGHT) {
    snprintf(reason, sizeof reason, "%u \xc3\x97 %u is taller than SDL 1.2 allows", h.width,
             h.height);
  } else if (uint64_t bytes = surface_bytes(h); bytes > INT_MAX) {
    snprintf(reason, sizeof reason,
             "%u \xc3\x97 %u takes %llu bytes decoded, more than SDL 1.2 can hold", h.width,
             h.height, static_cast<unsigned long long>(bytes));
  } else {
    return 1;
  }
  SDL_SetError("%s", reason);
  return 0;
}

// 1 when the picture has no more pixels than the game has a use for, else 0 with the reason set.
static int within_use(const png_header &h, const png_limit &limit) {
  uint64_t pixels = uint64_t{h.width} * h.height;
  if (!h.has_ihdr || pixels <= limit.max_pixels) return 1;
  // Formatted here: the classic library's SDL_SetError knows no 64-bit conversions.
  char reason[128];
  snprintf(reason, sizeof reason, "%u \xc3\x97 %u is %llu pixels: %s %llu (%s)", h.width,
           h.height, static_cast<unsigned long long>(pixels), limit.who,
           static_cast<unsigned long long>(limit.max_pixels), limit.why);
  SDL_SetError("%s", reason);
  return 0;
}

// The 8-bit grey that SDL_image turns a grey picture's transparent level into, or -1 when no
// pixel can have it. Grey below 8 bits is stretched to 0..255, 16-bit grey keeps its high byte.
static int grey_key(const png_header &h) {
  if (h.trns_length != 2) return -1;  // libpng ignores a grey transparency of another size
  unsigned level = static_cast<unsigned>(h.trns_data[0]) << 8 | h.trns_data[1];
  if (h.bit_depth == 16) return static_cast<int>(level >> 8);
  if (h.bit_depth < 1 || h.bit_depth > 8) return -1;
  unsigned top = (1u << h.bit_depth) - 1;
  if (level > top) return -1;
  return static_cast<int>(level * (255 / top));
}

// The picture as SDL_image's PNG reader decodes it from file, with the runs of a and b (each
// ascending and apart) hidden; null with the reason set when it cannot.
static SDL_Surface *decode(FILE *file, const std::vector<byte_run> &a,
                           const std::vector<byte_run> &b) {
  SDL_RWops *rw = SDL_AllocRW();
  if (rw == nullptr) return nullptr;
  png_source source;
  source.file = file;
  hide_runs(source, a, b);
  rewind(file);
  rw->read = read_or_zeros;
  rw->seek = seek_file;
  rw->write = write_nothing;
  rw->close = close_nothing;
  rw->hidden.unknown.data1 = &source;
  SDL_ClearError();
  SDL_Surface *image = IMG_LoadPNG_RW(rw);
  if (image == nullptr && SDL_GetError()[0] == '\0') SDL_SetError("not a PNG image");
  SDL_FreeRW(rw);
  return image;
}

// 1 when every pixel of an 8-bit palette surface names a colour of its palette, else 0 with
// the reason set. SDL_image keeps the file's indices and only as many colours as its PLTE has.
static int indices_in_palette(SDL_Surface *image) {
  const SDL_Palette *palette = image->format->palette;
  if (image->format->BitsPerPixel != 8 || palette == nullptr || palette->ncolors >= 256) return 1;
  for (int y = 0; y < image->h; y++) {
    const Uint8 *row = static_cast<const Uint8 *>(image->pixels) + y * image->pitch;
    for (int x = 0; x < image->w; x++) {
      if (row[x] >= palette->ncolors) {
        SDL_SetError("its pixel at (%d, %d) is colour %d of a palette of %d", x, y, row[x],
                     palette->ncolors);
        return 0;
      }
    }
  }
  return 1;
}

// 1 when every pixel of a palette picture names a colour its PLTE holds, else 0 with the
// reason set. Such a picture is damaged, and the libraries show its other pixels differently
// (the classic SDL black, see-through in a tile; sdl12-compat white); libpng would say so only
// after the image, where SDL_image never reads. Where SDL_image gave colours in place of the
// indices (several transparent entries), the file is decoded once more without its tRNS, as
// its indices.
static int palette_covers_pixels(FILE *file, const png_header &h, SDL_Surface *image) {
  if (image->format->BitsPerPixel == 8) return indices_in_palette(image);
  SDL_Surface *indices = decode(file, h.unused_runs, h.trns_runs);
  if (indices == nullptr) return 1;  // decoded once already: nothing to say about it here
  int covered = indices_in_palette(indices);
  SDL_FreeSurface(indices);
  return covered;
}

SDL_Surface *load_png_file(const char *name, const png_limit &limit) {
  FILE *file = open_plain_file(name);
  if (file == nullptr) return nullptr;

  unsigned char head[sizeof PNG_SIGNATURE];
  size_t got = fread(head, 1, sizeof head, file);
  SDL_Surface *image = nullptr;
  png_header header;
  if (!ferror(file) && got == sizeof head && memcmp(head, PNG_SIGNATURE, sizeof head) == 0)
    header = read_header(file);
  // SDL_image turns a grey picture's transparent level into an alpha channel and then reads
  // the grey and alpha bytes as red and green. Without its tRNS chunk the picture comes out in
  // its true greys, and the level becomes the colour key it stands for.
  bool keyed_grey = header.has_ihdr && header.colour_type == 0 && header.trns_count > 0;
  if (ferror(file)) {
    SDL_SetError("Couldn't read %s: %s", name, strerror(errno));
  } else if (got != sizeof head || memcmp(head, PNG_SIGNATURE, sizeof head) != 0) {
    SDL_SetError("not a PNG image");
  } else if (keyed_grey && header.trns_count > MAX_HIDDEN) {
    SDL_SetError("more than %d transparency chunks", MAX_HIDDEN);
  } else if (!sdl_can_hold(header) || !within_use(header, limit)) {
    // the reason is set
  } else if ((image = decode(file, header.unused_runs,
                              keyed_grey ? header.trns_runs : std::vector<byte_run>{})) !=
             nullptr) {
    // SDL_image keys a 16-bit RGB picture on the low bytes of its transparent colour, but
    // keeps the high bytes of its pixels: the key is set again from the high bytes.
    if (image != nullptr && header.colour_type == 2 && header.bit_depth == 16 &&
        header.trns_length == 6 && (image->flags & SDL_SRCCOLORKEY)) {
      const unsigned char *c = header.trns_data;
      SDL_SetColorKey(image, SDL_SRCCOLORKEY, SDL_MapRGB(image->format, c[0], c[2], c[4]));
    }
    int key = keyed_grey ? grey_key(header) : -1;
    if (key >= 0) {
      // An 8-bit grey surface: palette entry n is grey level n.
      if (image->format->BitsPerPixel != 8 || SDL_SetColorKey(image, SDL_SRCCOLORKEY, key) != 0) {
        SDL_FreeSurface(image);
        image = nullptr;
        SDL_SetError("its transparent grey cannot be made a colour key");
      }
    }
    if (image != nullptr && header.colour_type == 3 && !palette_covers_pixels(file, header, image)) {
      SDL_FreeSurface(image);
      image = nullptr;
    }
  }
  fclose(file);
  return image;
}

SDL_Surface *load_png_or_fail(const char *name, const png_limit &limit) {
  SDL_Surface *image = load_png_file(name, limit);
  if (image == nullptr) fail(stdout, "Could not load %s: %s\n", name, SDL_GetError());
  return image;
}
