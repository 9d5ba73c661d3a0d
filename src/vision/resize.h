// Scaling a screenshot to a longest side: the size fit and a bilinear
// convolution resize of RGBA pixels (alpha premultiplied while filtering).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/result.h"
#include "platform/geometry.h"
#include "platform/screen_capture.h"
#include "vision/screen_capture_error.h"

namespace parlune::vision {

// The size kept, or scaled so that its longer side is max_side; no side below 1.
platform::Size fit_longest_side(std::uint32_t width, std::uint32_t height, std::uint32_t max_side);

// A copy when the fit keeps the size; errors are of kind Resize.
Result<platform::RgbaImage, ScreenCaptureError> resize_screenshot(const platform::RgbaImage& image,
                                                                  std::uint32_t max_side);

// The resize of resize_screenshot to any size of at least 1 x 1, of a picture
// whose pixels match its size; its output rows in `bands` bands (at most one
// a row), each on its own thread and the first on the caller's. The bytes are
// the same for every band count; resize_screenshot picks it by the picture's
// size and the processor.
platform::RgbaImage resize_in_bands(const platform::RgbaImage& image, platform::Size size, std::uint32_t bands);

// Red, green and blue of every whole pixel; alpha dropped, never blended.
std::vector<std::uint8_t> rgba_to_rgb(std::span<const std::uint8_t> rgba);

}  // namespace parlune::vision
