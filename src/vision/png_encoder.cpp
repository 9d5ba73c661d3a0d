/*
 * Writes an RGBA picture as a PNG file into a string through libpng's callbacks. encode_png checks
 * the size and owns the string, write_png drives the library, and on_write appends each piece of
 * output. Errors are copied into PngOutput before the jump back, since the writer is destroyed
 * there.
 */
#include "vision/png_encoder.h"

#include <csetjmp>
#include <cstring>
#include <new>

#include <png.h>

namespace parlune::vision {
namespace {

// What the callbacks share with the encoder; plain data, so a longjmp skips no destructor.
struct PngOutput {
  // Only a pointer: the string lives in encode_png, outside the frames a longjmp abandons.
  std::string* bytes = nullptr;
  char error[256] = {};
};

void on_error(png_structp png, png_const_charp message) {
  auto* out = static_cast<PngOutput*>(png_get_error_ptr(png));
  // Copies at most 255 characters, so the last of the zeroed 256 bytes still ends the text.
  std::strncpy(out->error, message ? message : "unknown libpng error", sizeof out->error - 1);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// An exception must not pass through libpng's C frames, so a failed append becomes a flag, and
// png_error is called only after the handler is left, as its longjmp must not jump out of a catch
// block.
void on_write(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<PngOutput*>(png_get_io_ptr(png));
  bool grown = true;
  try {
    out->bytes->append(reinterpret_cast<const char*>(data), length);
  } catch (...) {
    grown = false;
  }
  if (!grown) png_error(png, "out of memory");
}

// Memory output has nothing to flush, but a null callback would make libpng use its default, which
// expects a FILE.
void on_flush(png_structp) {}

// Only trivially destructible locals: libpng leaves through longjmp.
bool write_png(PngOutput* out, const png_byte* pixels, png_uint_32 width, png_uint_32 height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, out, on_error, on_warning);
  if (!png) {
    std::strncpy(out->error, "cannot create the PNG writer", sizeof out->error - 1);
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::strncpy(out->error, "cannot create the PNG header", sizeof out->error - 1);
    return false;
  }
  // Needs both structs to exist and must precede the writing calls, whose errors return here.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, on_write, on_flush);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // The lowest compressing level favours speed over size; with all filters allowed, libpng picks
  // one for each row.
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
  png_write_info(png, info);
  const png_size_t stride = static_cast<png_size_t>(width) * 4;
  for (png_uint_32 y = 0; y < height; ++y) png_write_row(png, pixels + stride * y);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

Result<std::string, std::string> encode_png(const platform::RgbaImage& image) {
  // Rows are read at width x 4 bytes without further checks, so the length must match exactly.
  if (image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    return unexpected(std::string("the picture's pixels do not match its size"));
  }
  std::string bytes;
  PngOutput out;
  out.bytes = &bytes;
  // On failure the partly written bytes are dropped with the local string.
  if (!write_png(&out, image.pixels.data(), image.width, image.height)) return unexpected(std::string(out.error));
  return bytes;
}

}  // namespace parlune::vision
