/*
 * Generates RGBA test pictures and turns encoded PNG and JPEG files back into the same form so
 * that they can be compared. Pixels are four bytes each, row after row without padding, and the
 * generators, decoders and comparison all rely on that layout. The decoders return none for a file
 * their library rejects. `max_channel_difference` then measures how far a decoded picture lies
 * from its source.
 */
#include "support/screen_images.h"

#include <csetjmp>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include <jpeglib.h>
#include <png.h>

#include "support/process.h"
#include "support/temp_dir.h"

namespace parlune::test {

platform::RgbaImage gradient_noise_image(std::uint32_t width, std::uint32_t height, std::uint32_t seed, int noise) {
  platform::RgbaImage image{width, height, platform::RgbaImage::Pixels(std::size_t{width} * height * 4)};
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> jitter(-noise, noise);
  auto* p = image.pixels.data();
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x, p += 4) {
      // Red grows with x, green with y and blue with their sum. At width 3, x = 1 gives 255 / 2 =
      // 127. The `max` avoids dividing by zero in a picture one pixel wide or high, and `255ull`
      // does the product in 64 bits.
      const int base[3] = {static_cast<int>(x * 255ull / std::max(1u, width - 1)),
                           static_cast<int>(y * 255ull / std::max(1u, height - 1)),
                           static_cast<int>((x + y) * 255ull / std::max(1u, width + height - 2))};
      // Each channel gets its own jitter, and the clamp keeps a sum such as 250 + 24 at 255
      // instead of wrapping round.
      for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(std::clamp(base[c] + jitter(random), 0, 255));
      p[3] = 255;
    }
  }
  return image;
}

platform::RgbaImage saturated_noise_image(std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
  platform::RgbaImage image{width, height, platform::RgbaImage::Pixels(std::size_t{width} * height * 4)};
  std::mt19937 random(seed);
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    // One 32-bit draw supplies three channels, a byte each; the top byte is unused.
    const std::uint32_t bits = random();
    image.pixels[i] = static_cast<std::uint8_t>(bits);
    image.pixels[i + 1] = static_cast<std::uint8_t>(bits >> 8);
    image.pixels[i + 2] = static_cast<std::uint8_t>(bits >> 16);
    image.pixels[i + 3] = 255;
  }
  return image;
}

platform::RgbaImage solid_image(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g,
                                std::uint8_t b, std::uint8_t a) {
  platform::RgbaImage image{width, height, {}};
  image.pixels.reserve(std::size_t{width} * height * 4);
  for (std::size_t i = 0; i < std::size_t{width} * height; ++i) image.pixels.insert(image.pixels.end(), {r, g, b, a});
  return image;
}

// Overwrites rather than blends, alpha included. A block that starts beyond the right or bottom
// edge paints nothing.
void fill_block(platform::RgbaImage& image, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  for (std::uint32_t row = y; row < std::min(image.height, y + height); ++row) {
    for (std::uint32_t column = x; column < std::min(image.width, x + width); ++column) {
      auto* p = &image.pixels[(std::size_t{row} * image.width + column) * 4];
      p[0] = r;
      p[1] = g;
      p[2] = b;
      p[3] = a;
    }
  }
}

std::optional<platform::RgbaImage> decode_png(const std::string& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return std::nullopt;
  // Must be set before `PNG_IMAGE_SIZE`, which computes the buffer from it; libpng converts other
  // colour types to RGBA.
  image.format = PNG_FORMAT_RGBA;
  platform::RgbaImage out{image.width, image.height, platform::RgbaImage::Pixels(PNG_IMAGE_SIZE(image))};
  // A row stride of 0 means rows packed without gaps.
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return out;
}

namespace {

// `manager` must stay the first member: libjpeg keeps only a pointer to it, and `jpeg_failed`
// casts that back to the whole struct.
struct JpegFailure {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// libjpeg's own handler would end the process, and a replacement must not return, so this jumps
// back into `read_jpeg`.
void jpeg_failed(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegFailure*>(cinfo->err)->jump, 1); }

// Results go into objects the caller owns. A failure jumps out with `longjmp`, which runs no
// destructors, so locals that need one must not be added here.
bool read_jpeg(const std::string* file, std::vector<std::uint8_t>* rgb, std::uint32_t* width, std::uint32_t* height) {
  jpeg_decompress_struct cinfo;
  JpegFailure failure;
  cinfo.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = jpeg_failed;
  // Yields 0 when first passed; a later decoding error comes back here with 1, and the decoder is
  // released.
  if (setjmp(failure.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(file->data()), file->size());
  jpeg_read_header(&cinfo, TRUE);
  // Reading the header sets a default colour space and starting fixes it, so the choice belongs
  // between the two. Three bytes per pixel follow from it.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  *width = cinfo.output_width;
  *height = cinfo.output_height;
  rgb->resize(std::size_t{*width} * *height * 3);
  // `jpeg_read_scanlines` advances `output_scanline`, which both picks the next row's address and
  // ends the loop.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = rgb->data() + std::size_t{cinfo.output_scanline} * *width * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace

std::optional<platform::RgbaImage> decode_jpeg(const std::string& file) {
  std::vector<std::uint8_t> rgb;
  std::uint32_t width = 0, height = 0;
  if (!read_jpeg(&file, &rgb, &width, &height)) return std::nullopt;
  platform::RgbaImage out{width, height, {}};
  out.pixels.reserve(std::size_t{width} * height * 4);
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
    out.pixels.insert(out.pixels.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
  return out;
}

std::string identify(const std::string& file) {
  TempDir folder;
  // The name has no extension, so the format has to be recognised from the contents.
  const auto path = folder.path() / "picture";
  write_file(path, file);
  return program_output({"identify", "-format", "%m %w %h %Q", path.string()}).value_or("identify failed");
}

// Alpha counts like the colours, and identical pictures give 0. Widening to int lets 10 - 250
// become -240, hence 240.
std::optional<int> max_channel_difference(const platform::RgbaImage& a, const platform::RgbaImage& b) {
  if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return std::nullopt;
  int most = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) most = std::max(most, std::abs(int{a.pixels[i]} - b.pixels[i]));
  return most;
}

}  // namespace parlune::test
