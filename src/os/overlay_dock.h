// The overlay's docking record: whether it sits as a tab at a monitor edge, at
// which edge, and where it was before, to restore it.
#pragma once

#include <cstdint>
#include <optional>

namespace parlune::os {

// Outer position and inner size, in physical pixels.
struct OverlayBounds {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  bool operator==(const OverlayBounds&) const = default;
};

struct OverlayDock {
  std::optional<OverlayBounds> savedBounds;  // just before docking
  bool docked = false;
  bool leftEdge = false;  // keeps its last value after undocking
};

}  // namespace parlune::os
