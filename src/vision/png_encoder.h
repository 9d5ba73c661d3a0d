// PNG files in memory: 8-bit RGBA, fast compression, every row filter tried.
#pragma once

#include <string>

#include "base/result.h"
#include "platform/screen_capture.h"

namespace parlune::vision {

// The file's bytes, or libpng's error text.
Result<std::string, std::string> encode_png(const platform::RgbaImage& image);

}  // namespace parlune::vision
