// Opens web addresses with xdg-open, the desktop's own opener. The address is
// its one argument: no shell ever reads it. Without a detected desktop,
// xdg-open runs the browser itself and stays until it closes; so an opener
// still running after the hand-off limit counts as having taken the address,
// and a waiter thread reaps it whenever it ends.
#pragma once

#include <chrono>

#include "platform/launcher.h"

namespace parlune::platform {

class XdgLauncher final : public Launcher {
 public:
  explicit XdgLauncher(std::chrono::milliseconds hand_off = std::chrono::seconds(5)) : hand_off_(hand_off) {}
  Result<void, std::string> open_uri(std::string_view uri) override;

 private:
  std::chrono::milliseconds hand_off_;
};

}  // namespace parlune::platform
