/*
 * Compresses tightly packed pixels into a JPEG file in memory through libjpeg. encode_jpeg checks
 * the input and owns everything with a destructor, while write_jpeg makes the library calls
 * between setjmp and a possible longjmp. A library error lands in on_error, which stores the text
 * and jumps back, and encode_jpeg returns that text.
 */
#include "vision/jpeg_encoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <jpeglib.h>

namespace parlune::vision {
namespace {

// The error manager with the jump back and the message; plain data.
struct JpegFailure {
  // Must stay the first member: on_error casts the library's pointer to this manager back to the
  // whole struct.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char text[JMSG_LENGTH_MAX];
};

// The library expects this handler not to return; its default one would end the process.
void on_error(j_common_ptr cinfo) {
  auto* failure = reinterpret_cast<JpegFailure*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, failure->text);
  std::longjmp(failure->jump, 1);
}

// Replaces the default, which prints to stderr.
void on_message(j_common_ptr) {}

// Only trivially destructible locals: libjpeg leaves through longjmp. The
// buffer the library allocates is the caller's to free on every path.
bool write_jpeg(JpegFailure* failure, const JSAMPLE* pixels, int components, JDIMENSION width, JDIMENSION height,
                int quality, unsigned char** buffer, unsigned long* size) {
  jpeg_compress_struct cinfo;
  cinfo.err = jpeg_std_error(&failure->manager);
  failure->manager.error_exit = on_error;
  failure->manager.output_message = on_message;
  // Set before the compressor is created, since creation can already report an error through
  // on_error.
  if (setjmp(failure->jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, buffer, size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = components;
  // The colour space has to be known before jpeg_set_defaults, which derives its settings from it;
  // the quality follows because the defaults would overwrite it.
  cinfo.in_color_space = components == 4 ? JCS_EXT_RGBX : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const std::size_t stride = static_cast<std::size_t>(width) * components;
  while (cinfo.next_scanline < cinfo.image_height) {
    // The API takes a non-const row but only reads it. jpeg_write_scanlines advances
    // next_scanline, which ends the loop.
    JSAMPROW row = const_cast<JSAMPLE*>(pixels + stride * cinfo.next_scanline);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

Result<std::string, std::string> encode_jpeg(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                             std::uint32_t height, int quality, JpegInput input) {
  const int components = input == JpegInput::Rgba ? 4 : 3;
  // Keeps the row loop inside the buffer: 1280 x 720 in RGBA must be exactly 3,686,400 bytes.
  if (pixels.size() != static_cast<std::size_t>(width) * height * components) {
    return unexpected(std::string("the picture's pixels do not match its size"));
  }
  JpegFailure failure{};
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool written = write_jpeg(&failure, pixels.data(), components, width, height, quality, &buffer, &size);
  // Takes ownership before either return, so the buffer is freed on failure and also if building
  // the string throws.
  const std::unique_ptr<unsigned char, decltype(&std::free)> owned(buffer, &std::free);
  if (!written) return unexpected(std::string(failure.text));
  return std::string(reinterpret_cast<const char*>(buffer), size);
}

}  // namespace parlune::vision
