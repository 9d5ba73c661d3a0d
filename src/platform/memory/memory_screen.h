// The screen in memory: scripted monitors, each with its frame or its failure,
// a cursor or none, an enumeration failure, and the ids captured, in order.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/screen_capture.h"

namespace parlune::platform::memory {

struct ScriptedMonitor {
  ScreenMonitor monitor;
  // None: a fixed gradient of the monitor's size.
  std::optional<RgbaImage> frame;
  // The capture's failure text, when it fails.
  std::optional<std::string> failure;
};

struct ScreenScript {
  std::vector<ScriptedMonitor> monitors;
  std::optional<Point> cursor;
  std::optional<std::string> enumeration_failure;
};

// Monitor 1, "Memory Display", 1920 x 1080 at (0, 0), primary, the gradient;
// the cursor at its centre.
ScreenScript default_screen_script();

// The gradient every unscripted frame shows: red across, green down, blue 128, opaque.
RgbaImage gradient_frame(std::uint32_t width, std::uint32_t height);

class MemoryScreen final : public ScreenCapture {
 public:
  MemoryScreen() : script_(default_screen_script()) {}

  Result<std::vector<ScreenMonitor>, std::string> monitors() override;
  std::optional<Point> cursor_position() override;
  Result<RgbaImage, std::string> capture(const ScreenMonitor& monitor) override;

  // Replaces the whole screen and empties the log of captures.
  void script(ScreenScript script);
  // Replaces one monitor's frame; false when no monitor has that id.
  bool set_frame(std::uint32_t monitor_id, RgbaImage frame);
  std::vector<std::uint32_t> captured() const;

 private:
  mutable std::mutex mutex_;
  ScreenScript script_;
  std::vector<std::uint32_t> captured_;
};

}  // namespace parlune::platform::memory
