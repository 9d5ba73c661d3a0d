// The X screen as a capture source, over its own XCB connection: monitors from
// RandR 1.5, the cursor from the root window, pictures through MIT-SHM (a
// private segment, removed as soon as both sides hold it and kept with the
// connection) or the core GetImage. XCB rather than Xlib or GDK: each request
// gets its own error, and it is safe on the blocking pool.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/screen_capture.h"

namespace parlune::platform::linux_desktop {

struct XcbCaptureOptions {
  std::optional<std::string> display;  // none: $DISPLAY
  bool shared_memory = true;           // false: the core GetImage only
};

class XcbScreenCapture final : public ScreenCapture {
 public:
  explicit XcbScreenCapture(XcbCaptureOptions options = {});
  ~XcbScreenCapture() override;

  Result<std::vector<ScreenMonitor>, std::string> monitors() override;
  std::optional<Point> cursor_position() override;
  Result<RgbaImage, std::string> capture(const ScreenMonitor& monitor) override;

 private:
  struct Connection;
  // Opened on first use and again after it broke; called under mutex_.
  Result<Connection*, std::string> connection();
  // Drops a connection that broke, so the next call opens a new one.
  void drop_if_broken();

  XcbCaptureOptions options_;
  std::mutex mutex_;
  std::unique_ptr<Connection> connection_;
};

}  // namespace parlune::platform::linux_desktop
