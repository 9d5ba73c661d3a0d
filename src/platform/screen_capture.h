// The screen as a capture source: its monitors, the mouse cursor, and a full
// picture of one monitor in RGBA. Failures are the facility's own text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/default_init_allocator.h"
#include "base/result.h"
#include "platform/geometry.h"

namespace parlune::platform {

struct ScreenMonitor {
  std::uint32_t id = 0;
  std::string name;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool primary = false;
  bool operator==(const ScreenMonitor&) const = default;
};

// Row by row from the top left, 4 bytes a pixel: red, green, blue, alpha.
struct RgbaImage {
  // Sized without zeroing: a grab or a resize writes every byte anyway.
  using Pixels = std::vector<std::uint8_t, base::DefaultInitAllocator<std::uint8_t>>;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Pixels pixels;
  bool operator==(const RgbaImage&) const = default;
};

// Callable from any thread; calls may block on the display server.
class ScreenCapture {
 public:
  virtual ~ScreenCapture() = default;
  // In the facility's order.
  virtual Result<std::vector<ScreenMonitor>, std::string> monitors() = 0;
  // In virtual-screen pixels; none when it cannot be read.
  virtual std::optional<Point> cursor_position() = 0;
  virtual Result<RgbaImage, std::string> capture(const ScreenMonitor& monitor) = 0;
};

}  // namespace parlune::platform
