/*
 * Answers every query from one script held under a mutex, which a test can replace whole or change
 * one frame at a time. A capture looks its monitor up by id, then gives the scripted failure, the
 * scripted frame or a generated gradient, in that order of preference.
 */
#include "platform/memory/memory_screen.h"

#include <utility>

namespace parlune::platform::memory {

ScreenScript default_screen_script() {
  ScreenScript script;
  script.monitors.push_back(ScriptedMonitor{ScreenMonitor{1, "Memory Display", 0, 0, 1920, 1080, true}, {}, {}});
  script.cursor = Point{960, 540};
  return script;
}

RgbaImage gradient_frame(std::uint32_t width, std::uint32_t height) {
  // Widening before the multiplication keeps the byte count out of 32-bit arithmetic; 1920 x 1080
  // at four bytes a pixel gives 8,294,400.
  RgbaImage image{width, height, RgbaImage::Pixels(static_cast<std::size_t>(width) * height * 4)};
  auto* pixel = image.pixels.data();
  for (std::uint32_t y = 0; y < height; ++y) {
    // Dividing by height - 1 makes the last row exactly 255, and the single-row case avoids
    // dividing by zero. With 1080 rows, row 539 gives 539 * 255 / 1079 = 127.
    const auto green = static_cast<std::uint8_t>(height > 1 ? y * 255ull / (height - 1) : 0);
    for (std::uint32_t x = 0; x < width; ++x, pixel += 4) {
      pixel[0] = static_cast<std::uint8_t>(width > 1 ? x * 255ull / (width - 1) : 0);
      pixel[1] = green;
      pixel[2] = 128;
      pixel[3] = 255;
    }
  }
  return image;
}

Result<std::vector<ScreenMonitor>, std::string> MemoryScreen::monitors() {
  std::lock_guard lock(mutex_);
  // Affects only the listing; captures by id still work.
  if (script_.enumeration_failure) return unexpected(*script_.enumeration_failure);
  std::vector<ScreenMonitor> monitors;
  for (const auto& scripted : script_.monitors) monitors.push_back(scripted.monitor);
  return monitors;
}

std::optional<Point> MemoryScreen::cursor_position() {
  std::lock_guard lock(mutex_);
  return script_.cursor;
}

Result<RgbaImage, std::string> MemoryScreen::capture(const ScreenMonitor& monitor) {
  std::optional<RgbaImage> frame;
  {
    std::lock_guard lock(mutex_);
    // Logged before the lookup, so attempts that fail or name an unknown id are counted too.
    captured_.push_back(monitor.id);
    const ScriptedMonitor* found = nullptr;
    for (const auto& scripted : script_.monitors) {
      if (scripted.monitor.id == monitor.id) found = &scripted;
    }
    if (!found) return unexpected("monitor " + std::to_string(monitor.id) + " is gone");
    if (found->failure) return unexpected(*found->failure);
    // The size comes from the script's monitor, not from the one passed in, which matters if the
    // script changed since the caller listed the monitors.
    if (!found->frame) return gradient_frame(found->monitor.width, found->monitor.height);
    // Copied under the lock, since found points into the script and another thread may replace it
    // after release. The script keeps its frame for the next capture.
    frame = found->frame;
  }
  return std::move(*frame);
}

void MemoryScreen::script(ScreenScript script) {
  std::lock_guard lock(mutex_);
  script_ = std::move(script);
  captured_.clear();
}

bool MemoryScreen::set_frame(std::uint32_t monitor_id, RgbaImage frame) {
  std::lock_guard lock(mutex_);
  for (auto& scripted : script_.monitors) {
    if (scripted.monitor.id != monitor_id) continue;
    scripted.frame = std::move(frame);
    // A failure would win over the new frame in capture, so it is cleared here.
    scripted.failure.reset();
    return true;
  }
  return false;
}

std::vector<std::uint32_t> MemoryScreen::captured() const {
  std::lock_guard lock(mutex_);
  return captured_;
}

}  // namespace parlune::platform::memory
