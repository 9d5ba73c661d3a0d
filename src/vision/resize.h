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

// Red, green and blue of every whole pixel; alpha dropped, never blended.
std::vector<std::uint8_t> rgba_to_rgb(std::span<const std::uint8_t> rgba);

}  // namespace parlune::vision
