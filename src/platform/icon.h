// A window or tray icon as straight RGBA pixels, row by row from the top left.
#pragma once

#include <cstdint>
#include <vector>

namespace parlune::platform {

struct Icon {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
};

}  // namespace parlune::platform
