// Baseline JPEG files in memory from 8-bit RGB, at a quality on the usual
// 1-100 scale with the library's default tables and sub-sampling.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/result.h"

namespace parlune::vision {

// The file's bytes, or libjpeg's error text.
Result<std::string, std::string> encode_jpeg(std::span<const std::uint8_t> rgb, std::uint32_t width,
                                             std::uint32_t height, int quality);

}  // namespace parlune::vision
