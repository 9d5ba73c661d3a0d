// Desktop notifications through libnotify; without a notification daemon the
// failure is reported and nothing else breaks.
#pragma once

#include <mutex>

#include "platform/notifications.h"

namespace parlune::platform::linux_desktop {

class LibnotifyNotifications final : public Notifications {
 public:
  ~LibnotifyNotifications() override;
  Result<void, std::string> notify(std::string_view title, std::string_view body) override;

 private:
  std::mutex mutex_;
  bool initialised_ = false;
};

}  // namespace parlune::platform::linux_desktop
