/*
 * Picks a monitor, captures it and, for a screen solve, encodes the picture. The monitor list is
 * fetched anew for each capture, and the choice is a pointer into that list. Failures travel as
 * ScreenCaptureError until capture_screen_blocking turns them into the application's error.
 */
#include "vision/capture.h"

#include <spdlog/spdlog.h>

namespace parlune::vision {
namespace {

// The right and bottom edges are exclusive, so adjoining monitors never both claim a point: with x
// 1920 and width 1920, 3839 is inside and 3840 is not. The sums use 64 bits so that position plus
// size cannot overflow.
bool contains(const platform::ScreenMonitor& monitor, platform::Point point) {
  const std::int64_t x = point.x;
  const std::int64_t y = point.y;
  return monitor.x <= x && x < std::int64_t{monitor.x} + monitor.width && monitor.y <= y &&
         y < std::int64_t{monitor.y} + monitor.height;
}

// The list must not be empty, because the last resort is front(). An unknown cursor position, or
// one outside every monitor, falls through to the primary monitor.
const platform::ScreenMonitor* choose_monitor(const std::vector<platform::ScreenMonitor>& monitors,
                                              platform::ScreenCapture& screen) {
  if (auto cursor = screen.cursor_position()) {
    for (const auto& monitor : monitors) {
      if (contains(monitor, *cursor)) return &monitor;
    }
  }
  for (const auto& monitor : monitors) {
    if (monitor.primary) return &monitor;
  }
  return &monitors.front();
}

}  // namespace

Result<platform::RgbaImage, ScreenCaptureError> capture_monitor_image(platform::ScreenCapture& screen,
                                                                      std::optional<std::uint32_t> monitor) {
  auto monitors = screen.monitors();
  if (!monitors) return unexpected(capture_failure(std::move(monitors.error())));
  if (monitors->empty()) return unexpected(ScreenCaptureError{ScreenCaptureError::Kind::NoDisplays, {}});
  const platform::ScreenMonitor* chosen = nullptr;
  if (monitor) {
    for (const auto& candidate : *monitors) {
      if (candidate.id == *monitor) {
        chosen = &candidate;
        break;
      }
    }
    // A requested id that is absent fails instead of falling back, so the caller never receives a
    // picture of a different screen.
    if (!chosen) return unexpected(capture_failure("Monitor with id " + std::to_string(*monitor) + " not found"));
  } else {
    chosen = choose_monitor(*monitors, screen);
  }
  spdlog::debug("Capturing monitor screenshot into memory monitor_id={} name={} width={} height={}", chosen->id,
                chosen->name, chosen->width, chosen->height);
  // chosen points into monitors, which therefore has to stay alive and unchanged up to here.
  auto image = screen.capture(*chosen);
  if (!image) return unexpected(capture_failure(std::move(image.error())));
  spdlog::info("Screen captured successfully in RAM (zero disk I/O) width={} height={}", image->width, image->height);
  return std::move(*image);
}

Result<EncodedScreenshot, lib::AppError> capture_screen_blocking(platform::ScreenCapture& screen,
                                                                 std::optional<std::uint32_t> monitor,
                                                                 bool service_limits) {
  auto image = capture_monitor_image(screen, monitor);
  if (!image) return unexpected(capture_app_error(image.error()));
  auto encoded = service_limits ? encode_screenshot_jpeg(*image) : encode_screenshot(*image);
  if (!encoded) return unexpected(capture_app_error(encoded.error()));
  return std::move(*encoded);
}

}  // namespace parlune::vision
