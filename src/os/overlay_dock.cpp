/*
 * Moves the overlay between its free place and a small tab at a side edge of its monitor, and puts
 * it back to a default layout. dock_overlay holds the overlay_dock lock for its whole run, works
 * out the tab with docked_tab_rect, moves the window through apply_overlay_geometry and reports
 * the record with announce_dock. The bounds saved on docking are what undocking restores.
 * reset_overlay_layout undocks first, then sizes and places the window and finishes through
 * apply_window_mode.
 */
#include "os/overlay_dock.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "lib/background_work.h"
#include "lib/error_conversions.h"
#include "lib/event_payload.h"
#include "lib/window_labels.h"
#include "os/ui_job.h"
#include "os/window.h"

namespace parlune::os {
namespace {

// Clamps before the cast, because converting an out-of-range double to an integer is undefined in
// C++. NaN passes through clamp unchanged, so it is answered with 0 first.
std::int32_t to_i32(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<std::int32_t>(std::clamp(value, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                              static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

// Same guard as to_i32, with negative values raised to 0.
std::uint32_t to_u32(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<std::uint32_t>(
      std::clamp(value, 0.0, static_cast<double>(std::numeric_limits<std::uint32_t>::max())));
}

void announce_dock(lib::AppHandle& app, const OverlayDock& dock) {
  (void)app.emit("overlay-dock-changed", lib::event_payload(OverlayDockState{dock.docked, dock.left_edge}));
}

// Pairs the outer position with the inner size, the two values apply_overlay_geometry later hands
// back to set_position and set_size.
Result<platform::Rect, lib::AppError> current_bounds(platform::Window& overlay) {
  auto position = overlay.outer_position();
  if (!position) return unexpected(lib::window_error(position.error()));
  auto size = overlay.inner_size();
  if (!size) return unexpected(lib::window_error(size.error()));
  return platform::Rect{*position, *size};
}

}  // namespace

// The size is logical and the position physical, so the centring multiplies the width by the scale
// again. For a 1920x1040 work area at x 0 and scale 1.25, the width is min(1536, 680) = 680, or
// 850 physical pixels, and x is (1920 - 850) / 2 = 535. The top edge is that of the work area.
OverlayLayout default_overlay_layout(const platform::Rect& work_area, double scale) {
  if (!std::isfinite(scale) || scale <= 0) scale = 1;
  const double w = work_area.size.width;
  const double h = work_area.size.height;
  double wl = w / scale;
  double hl = h / scale;
  wl = std::isnan(wl) ? kDefaultOverlayWidth : std::min(wl, kDefaultOverlayWidth);
  hl = std::isnan(hl) ? kDefaultOverlayHeight : std::min(hl, kDefaultOverlayHeight);
  const double x = static_cast<double>(work_area.position.x) + std::round((w - scale * wl) * 0.5);
  return OverlayLayout{platform::Point{to_i32(x), work_area.position.y}, wl, hl};
}

// All values are physical pixels. With a 1920x1040 work area at 0,0 and scale 1.5 the tab is
// 42x96; a window at x 1200 and 1020 wide has its centre at 1710, past 960, so the tab goes right
// at x = 1920 - 42 = 1878.
DockedTab docked_tab_rect(const platform::Rect& work_area, platform::Point window_position, std::uint32_t window_width,
                          double scale) {
  const std::uint32_t tw = to_u32(std::round(28 * scale));
  const std::uint32_t th = to_u32(std::round(64 * scale));
  const std::int64_t x = work_area.position.x;
  const std::int64_t y = work_area.position.y;
  const std::int64_t w = work_area.size.width;
  const std::int64_t h = work_area.size.height;
  // The cast comes before the addition because a negative x on a monitor left of the primary would
  // otherwise wrap to a large unsigned number. A centre exactly on the middle counts as right.
  const bool left = (static_cast<std::int64_t>(window_position.x) + window_width / 2) < (x + w / 2);
  const std::int64_t tab_x = (left || w < tw) ? x : x + w - tw;
  // A work area lower than the tab gives max_y = y, which keeps the clamp's lower bound from
  // exceeding its upper one.
  const std::int64_t max_y = h < th ? y : y + h - th;
  const std::int64_t tab_y = std::clamp<std::int64_t>(window_position.y, y, max_y);
  return DockedTab{platform::Rect{{static_cast<std::int32_t>(tab_x), static_cast<std::int32_t>(tab_y)}, {tw, th}},
                   left};
}

Result<void, lib::AppError> apply_overlay_geometry(lib::AppHandle& app, platform::Window& overlay,
                                                   const platform::Rect& rect, bool docked) {
  // The limits change before the size: at scale 1 a 28x64 tab is below the undocked minimum of
  // 480x120, and a restored window is above the docked maximum. The first failing step ends the
  // job. Capturing by reference works because run_ui_job waits for the job's answer.
  auto done = run_ui_job(app.desktop().windows.ui(), [&overlay, &rect, docked]() -> Result<void, std::string> {
    if (auto status = overlay.set_size_limits(docked ? kDockedLimits : kUndockedLimits); !status) return status;
    if (auto status = overlay.set_position(rect.position); !status) return status;
    return overlay.set_size(rect.size);
  });
  if (!done) return unexpected(lib::window_error(done.error()));
  return {};
}

Result<OverlayDockState, lib::AppError> dock_overlay(lib::AppHandle& app, app_session::AppSessionState& state,
                                                     bool docked) {
  // Docking hides the reading view, so nobody is heard for it any more.
  if (docked) lib::cancel_app_work(app, {lib::WorkKind::voiceFollow});
  // Held to the end, so two dockings cannot interleave. window_mode is locked briefly inside it;
  // code that needs both locks must keep this order.
  auto dock = state.overlay_dock.lock();
  // Asking for the state already held changes nothing and sends no event.
  if (dock->docked == docked) return OverlayDockState{dock->docked, dock->left_edge};
  auto overlay = app.desktop().windows.window(lib::kOverlayLabel);
  if (!overlay) return unexpected(lib::plain_error(lib::ErrorKind::WindowMissing, "error.window"));

  if (docked) {
    // Read before anything is changed, since both the rollback below and a later undocking return
    // to these bounds.
    auto bounds = current_bounds(*overlay);
    if (!bounds) return unexpected(bounds.error());
    auto current = overlay->current_monitor();
    if (!current) return unexpected(lib::window_error(current.error()));
    auto primary = app.desktop().windows.primary_monitor();
    if (!primary) return unexpected(lib::window_error(primary.error()));
    // The tab belongs on the monitor the overlay is on; the primary one serves when the overlay is
    // on none.
    const auto monitor = *current ? *current : *primary;
    if (!monitor) return unexpected(lib::plain_error(lib::ErrorKind::MonitorMissing, "error.window"));

    const auto tab = docked_tab_rect(monitor->work_area, bounds->position, bounds->size.width, monitor->scale_factor);
    // Click-through is suspended first so that the tab can receive the mouse. A failure here
    // leaves the record and the window's place as they were.
    if (auto suspended = set_window_docked(*state.window_mode.lock(), *overlay, true); !suspended) {
      return unexpected(lib::window_error(suspended.error()));
    }
    // The record is filled and announced before the window moves, so a failed placement needs the
    // second announcement below to take it back.
    dock->saved_bounds = *bounds;
    dock->docked = true;
    dock->left_edge = tab.left_edge;
    announce_dock(app, *dock);

    auto placed = apply_overlay_geometry(app, *overlay, tab.rect, true);
    if (placed) {
      post_show_window_protected(app, overlay);
      return OverlayDockState{true, dock->left_edge};
    }
    (void)apply_overlay_geometry(app, *overlay, *bounds, false);
    (void)set_window_docked(*state.window_mode.lock(), *overlay, false);
    // left_edge keeps the side just computed; the bounds and the docked flag are undone.
    dock->saved_bounds.reset();
    dock->docked = false;
    announce_dock(app, *dock);
    return unexpected(placed.error());
  }

  if (dock->saved_bounds) {
    // On failure the record still says docked and keeps its bounds, so undocking can be tried
    // again.
    if (auto restored = apply_overlay_geometry(app, *overlay, *dock->saved_bounds, false); !restored) {
      return unexpected(restored.error());
    }
  }
  // Click-through returns once the window has its old size, and stays off while temporary
  // interaction is active.
  if (auto resumed = set_window_docked(*state.window_mode.lock(), *overlay, false); !resumed) {
    return unexpected(lib::window_error(resumed.error()));
  }
  dock->saved_bounds.reset();
  dock->docked = false;
  announce_dock(app, *dock);
  return OverlayDockState{false, dock->left_edge};
}

Result<WindowMode, lib::AppError> reset_overlay_layout(lib::AppHandle& app, app_session::AppSessionState& state) {
  // Undocking first brings back the undocked size limits and clears the saved bounds, so a later
  // undocking cannot override the reset. It does nothing when the overlay is not docked.
  if (auto undocked = dock_overlay(app, state, false); !undocked) return unexpected(undocked.error());
  auto overlay = app.desktop().windows.window(lib::kOverlayLabel);
  if (!overlay) return unexpected(lib::plain_error(lib::ErrorKind::WindowMissing, "error.internal"));
  auto primary = app.desktop().windows.primary_monitor();
  if (!primary) return unexpected(lib::window_error(primary.error()));
  auto current = overlay->current_monitor();
  if (!current) return unexpected(lib::window_error(current.error()));
  // The reverse of the choice in dock_overlay: a reset prefers the primary monitor.
  const auto monitor = *primary ? *primary : *current;
  if (!monitor) return unexpected(lib::plain_error(lib::ErrorKind::MonitorMissing, "error.window"));

  const auto layout = default_overlay_layout(monitor->work_area, monitor->scale_factor);
  if (auto sized = overlay->set_logical_size(layout.width, layout.height); !sized) {
    return unexpected(lib::window_error(sized.error()));
  }
  if (auto placed = overlay->set_position(layout.position); !placed) {
    return unexpected(lib::window_error(placed.error()));
  }
  // Makes the overlay visible and clickable again; stealth and opacity are left unset here, so
  // they keep their values.
  WindowModeChange change;
  change.click_through = false;
  change.hidden = false;
  auto mode = apply_window_mode(app, state, change);
  if (!mode) return unexpected(mode.error());
  (void)app.emit("overlay-layout-reset", nullptr);
  return *mode;
}

}  // namespace parlune::os
