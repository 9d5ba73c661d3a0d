// SIGTERM, SIGINT and SIGHUP delivered as GLib sources on the main loop.
#pragma once

#include <functional>

#include "platform/stop_requests.h"

namespace parlune::platform::linux_desktop {

class UnixStopSignals final : public StopRequests {
 public:
  UnixStopSignals() = default;
  ~UnixStopSignals() override;
  UnixStopSignals(const UnixStopSignals&) = delete;
  UnixStopSignals& operator=(const UnixStopSignals&) = delete;

  void set_handler(std::function<void()> on_stop) override;

 private:
  struct Source {
    UnixStopSignals* owner;
    int signal_number;
  };
  void on_signal(int signal_number);

  std::function<void()> on_stop_;
  bool stopping_ = false;
  Source sources_[3] = {};
  unsigned watches_[3] = {};
};

}  // namespace parlune::platform::linux_desktop
