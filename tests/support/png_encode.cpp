// png_encode.cpp -- one libpng writer for every PNG the tests make, into memory.
#include "png_encode.h"

#include "scratch.h"

static void append_bytes(png_structp png, png_bytep data, png_size_t n) {
  static_cast<std::string *>(png_get_io_ptr(png))->append(reinterpret_cast<char *>(data), n);
}

std::string encode_png(const png_spec &shape, const std::vector<uint8_t> &rows) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return "";
  }
  png_set_write_fn(png, &out, append_bytes, nullptr);
  png_set_compression_level(png, shape.compression);
  png_set_IHDR(png, info, static_cast<png_uint_32>(shape.w), static_cast<png_uint_32>(shape.h), 8,
               shape.colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // The rows are read in place: short ones would be read past their end.
  size_t stride = png_get_rowbytes(png, info);
  if (rows.size() < stride * static_cast<size_t>(shape.h)) {
    png_destroy_write_struct(&png, &info);
    return "";
  }
  if (!shape.palette.empty())
    png_set_PLTE(png, info, shape.palette.data(), static_cast<int>(shape.palette.size()));
  // One call for both: a second would drop what the first set.
  if (!shape.palette_alpha.empty() || shape.key)
    png_set_tRNS(png, info, shape.palette_alpha.empty() ? nullptr : shape.palette_alpha.data(),
                 static_cast<int>(shape.palette_alpha.size()), shape.key ? &*shape.key : nullptr);
  png_write_info(png, info);
  for (int y = 0; y < shape.h; y++)
    png_write_row(png, &rows[static_cast<size_t>(y) * stride]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

bool write_png(const std::string &path, const png_spec &shape, const std::vector<uint8_t> &rows) {
  std::string bytes = encode_png(shape, rows);
  return !bytes.empty() && write_file(path, bytes);
}
