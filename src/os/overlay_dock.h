// Docking the overlay to a side edge of its monitor as a small tab, undocking
// it back to where it was, and the reset to its default size and place.
#pragma once

#include <cstdint>

#include "app_session/app_session_state.h"
#include "base/result.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "os/overlay_dock_record.h"
#include "os/window_mode_record.h"
#include "platform/geometry.h"
#include "platform/window_host.h"

namespace parlune::os {

inline constexpr platform::SizeLimits kUndockedLimits{480, 120, 1400, 900};
inline constexpr platform::SizeLimits kDockedLimits{28, 64, 28, 64};
inline constexpr double kDefaultOverlayWidth = 680;
inline constexpr double kDefaultOverlayHeight = 360;

struct OverlayLayout {
  platform::Point position;  // physical
  double width = 0;          // logical
  double height = 0;         // logical
};
OverlayLayout default_overlay_layout(const platform::Rect& work_area, double scale);

struct DockedTab {
  platform::Rect rect;  // physical
  bool left_edge = false;
};
DockedTab docked_tab_rect(const platform::Rect& work_area, platform::Point window_position, std::uint32_t window_width,
                          double scale);

// Size limits, position and size as one job on the UI thread.
Result<void, lib::AppError> apply_overlay_geometry(lib::AppHandle& app, platform::Window& overlay,
                                                   const platform::Rect& rect, bool docked);

Result<OverlayDockState, lib::AppError> dock_overlay(lib::AppHandle& app, app_session::AppSessionState& state,
                                                     bool docked);

Result<WindowMode, lib::AppError> reset_overlay_layout(lib::AppHandle& app, app_session::AppSessionState& state);

}  // namespace parlune::os
