// A captured picture as a data URL a vision model accepts: the standard
// encoding (PNG for small pictures, else JPEG) and the one within the managed
// service's size limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "base/result.h"
#include "platform/screen_capture.h"
#include "vision/screen_capture_error.h"

namespace parlune::vision {

struct EncodedScreenshot {
  std::string data_url;          // "data:image/png;base64,…" or "data:image/jpeg;base64,…"
  std::string format;            // "png" or "jpeg"
  std::size_t encoded_size = 0;  // of the file, before Base64
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

inline constexpr std::uint32_t kStandardMaxSide = 2048;
inline constexpr std::uint32_t kPngMaxPixels = 1280 * 720;
inline constexpr std::size_t kPngMaxBytes = 1'000'000;
inline constexpr int kStandardJpegQuality = 85;
inline constexpr int kServiceJpegQuality = 78;
inline constexpr std::size_t kServiceDataUrlLimit = 650'000;
inline constexpr std::uint32_t kServiceSides[] = {1536, 1280, 1024, 768};

// At most 2048 a side; PNG when it is small enough, else JPEG at 85.
Result<EncodedScreenshot, ScreenCaptureError> encode_screenshot(const platform::RgbaImage& image);

// JPEG at 78, the first of 1536, 1280, 1024 and 768 whose data URL fits 650,000 bytes.
Result<EncodedScreenshot, ScreenCaptureError> encode_screenshot_jpeg(const platform::RgbaImage& image);

// The same search over any sides and limit, each attempt resized from `image`.
Result<EncodedScreenshot, ScreenCaptureError> encode_jpeg_within(const platform::RgbaImage& image,
                                                                 std::span<const std::uint32_t> sides,
                                                                 std::size_t data_url_limit, int quality);

}  // namespace parlune::vision
