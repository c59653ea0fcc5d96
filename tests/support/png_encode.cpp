// png_encode.cpp -- one libpng writer for every PNG the tests make, into memory.
#include "png_encode.h"

#include "xharness.h"

static void append_bytes(png_structp png, png_bytep data, png_size_t n) {
  static_cast<std::string *>(png_get_io_ptr(png))->append(reinterpret_cast<char *>(data), n);
}

std::string encode_png(const png_spec &spec, const std::vector<uint8_t> &rows) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return "";
  }
  png_set_write_fn(png, &out, append_bytes, nullptr);
  png_set_compression_level(png, spec.compression);
  png_set_IHDR(png, info, static_cast<png_uint_32>(spec.w), static_cast<png_uint_32>(spec.h), 8,
               spec.colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // The rows are read in place: short ones would be read past their end.
  size_t stride = png_get_rowbytes(png, info);
  if (rows.size() < stride * static_cast<size_t>(spec.h)) {
    png_destroy_write_struct(&png, &info);
    return "";
  }
  if (!spec.palette.empty())
    png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
  // One call for both: a second would drop what the first set.
  if (!spec.palette_alpha.empty() || spec.key)
    png_set_tRNS(png, info, spec.palette_alpha.empty() ? nullptr : spec.palette_alpha.data(),
                 static_cast<int>(spec.palette_alpha.size()), spec.key ? &*spec.key : nullptr);
  png_write_info(png, info);
  for (int y = 0; y < spec.h; y++)
    png_write_row(png, &rows[static_cast<size_t>(y) * stride]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

bool write_png(const std::string &path, const png_spec &spec, const std::vector<uint8_t> &rows) {
  std::string bytes = encode_png(spec, rows);
  return !bytes.empty() && write_file(path, bytes);
}
