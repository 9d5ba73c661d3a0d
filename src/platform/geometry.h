// Positions and sizes as the window system reports them: physical pixels of the
// monitor, and monitors with their work area and scale factor.
#pragma once

#include <cstdint>
#include <string>

namespace parlune::platform {

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  Point position;
  Size size;
  bool operator==(const Rect&) const = default;
};

struct Monitor {
  std::string name;
  Rect area;
  Rect work_area;  // the area without panels and task bars
  double scale_factor = 1.0;
  bool operator==(const Monitor&) const = default;
};

// Size limits of a window, in logical pixels.
struct SizeLimits {
  double min_width = 0;
  double min_height = 0;
  double max_width = 0;  // 0: no maximum
  double max_height = 0;
  bool operator==(const SizeLimits&) const = default;
};

}  // namespace parlune::platform
