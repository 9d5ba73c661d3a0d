// Baseline JPEG files in memory from 8-bit RGB, at a quality on the usual
// 1-100 scale with the library's default tables and sub-sampling. RGBA rows
// are read as they stand, the fourth byte skipped, which saves a copy
// without alpha: the file is the same.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/result.h"

namespace parlune::vision {

enum class JpegInput { Rgb, Rgba };

// The file's bytes, or libjpeg's error text.
Result<std::string, std::string> encode_jpeg(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                             std::uint32_t height, int quality, JpegInput input = JpegInput::Rgb);

}  // namespace parlune::vision
