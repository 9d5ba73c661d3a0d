/*
 * Shrinks a captured picture, compresses it and wraps the file as a data URL. The standard way
 * tries PNG for small pictures and falls back to JPEG, while the service way steps through smaller
 * sides until the URL fits. The reported size and dimensions are those of the encoded file, not of
 * the capture.
 */
#include "vision/encode.h"

#include <spdlog/spdlog.h>

#include "base/base64.h"
#include "vision/jpeg_encoder.h"
#include "vision/png_encoder.h"
#include "vision/resize.h"
#include "vision/vision_texts.h"

namespace parlune::vision {
namespace {

constexpr std::string_view kPngPrefix = "data:image/png;base64,";
constexpr std::string_view kJpegPrefix = "data:image/jpeg;base64,";

ScreenCaptureError encode_failure(std::string text) {
  return ScreenCaptureError{ScreenCaptureError::Kind::Encode, std::move(text)};
}

// Base64 turns 3 bytes into 4 characters, so the 650,000 limit, less the 23-character prefix,
// leaves room for a file of roughly 487,000 bytes.
std::string data_url(std::string_view prefix, const std::string& file) {
  std::string url(prefix);
  url += base::base64_encode(file);
  return url;
}

Result<std::string, ScreenCaptureError> jpeg_file(const platform::RgbaImage& image, int quality) {
  auto file = encode_jpeg(image.pixels, image.width, image.height, quality, JpegInput::Rgba);
  if (!file) return unexpected(encode_failure(std::move(file.error())));
  return std::move(*file);
}

}  // namespace

Result<EncodedScreenshot, ScreenCaptureError> encode_screenshot(const platform::RgbaImage& image) {
  auto scaled = resize_screenshot(image, kStandardMaxSide);
  if (!scaled) return unexpected(std::move(scaled.error()));
  // 1280 x 720 is 921,600 pixels and still qualifies; 1920 x 1080 is 2,073,600 and goes straight
  // to JPEG. With sides of at most 2048 the product fits 32 bits.
  if (scaled->width * scaled->height <= kPngMaxPixels) {
    auto png = encode_png(*scaled);
    // A failed PNG is not reported: like one of 1,000,000 bytes or more, it leads to the JPEG
    // below.
    if (png && png->size() < kPngMaxBytes) {
      spdlog::debug("Screenshot encoded as PNG (< 1MB) size={}", png->size());
      return EncodedScreenshot{data_url(kPngPrefix, *png), "png", png->size(), scaled->width, scaled->height};
    }
  }
  auto jpeg = jpeg_file(*scaled, kStandardJpegQuality);
  if (!jpeg) return unexpected(std::move(jpeg.error()));
  return EncodedScreenshot{data_url(kJpegPrefix, *jpeg), "jpeg", jpeg->size(), scaled->width, scaled->height};
}

Result<EncodedScreenshot, ScreenCaptureError> encode_jpeg_within(const platform::RgbaImage& image,
                                                                 std::span<const std::uint32_t> sides,
                                                                 std::size_t data_url_limit, int quality) {
  // Sides are tried in the order given, so they should descend for the largest fitting picture to
  // win. An empty list ends in the too-large error.
  for (const std::uint32_t side : sides) {
    auto scaled = resize_screenshot(image, side);
    // Only an oversized URL moves on to the next side; a resize or encoder error ends the search.
    if (!scaled) return unexpected(std::move(scaled.error()));
    auto jpeg = jpeg_file(*scaled, quality);
    if (!jpeg) return unexpected(std::move(jpeg.error()));
    auto url = data_url(kJpegPrefix, *jpeg);
    if (url.size() <= data_url_limit) {
      return EncodedScreenshot{std::move(url), "jpeg", jpeg->size(), scaled->width, scaled->height};
    }
  }
  return unexpected(encode_failure(texts::kImageTooLarge));
}

Result<EncodedScreenshot, ScreenCaptureError> encode_screenshot_jpeg(const platform::RgbaImage& image) {
  return encode_jpeg_within(image, kServiceSides, kServiceDataUrlLimit, kServiceJpegQuality);
}

}  // namespace parlune::vision
