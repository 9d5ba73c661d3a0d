// The overlay's docking record, one for the whole run, and its JSON form.
#pragma once

#include <optional>

#include "platform/geometry.h"
#include "records/record.h"

namespace parlune::os {

struct OverlayDock {
  std::optional<platform::Rect> saved_bounds;  // outer position and inner size before docking
  bool docked = false;
  bool left_edge = false;  // kept after undocking
};

struct OverlayDockState {
  bool docked = false;
  bool leftEdge = false;
  bool operator==(const OverlayDockState&) const = default;
};
PARLUNE_RECORD(OverlayDockState, docked, leftEdge)

}  // namespace parlune::os
