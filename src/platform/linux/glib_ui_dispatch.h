// The UI thread of the desktop program: work posted here runs on the GLib
// main loop of the thread that created the dispatcher.
#pragma once

#include <thread>

#include "rt/ui_dispatch.h"

namespace parlune::platform::linux_desktop {

class GlibUiDispatch final : public rt::UiDispatch {
 public:
  GlibUiDispatch() : ui_thread_(std::this_thread::get_id()) {}
  bool post(std::function<void()> fn) override;
  bool is_ui_thread() const override { return std::this_thread::get_id() == ui_thread_; }

 private:
  std::thread::id ui_thread_;
};

}  // namespace parlune::platform::linux_desktop
