// Opens web addresses with xdg-open, the desktop's own opener (https only).
#pragma once

#include <chrono>

#include "platform/launcher.h"
#include "platform/linux/xdg_open.h"

namespace parlune::platform {

class XdgLauncher final : public Launcher {
 public:
  explicit XdgLauncher(std::chrono::milliseconds hand_off = kXdgOpenHandOff) : hand_off_(hand_off) {}
  Result<void, std::string> open_uri(std::string_view uri) override;

 private:
  std::chrono::milliseconds hand_off_;
};

}  // namespace parlune::platform
