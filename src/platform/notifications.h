// Native desktop notifications.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace parlune::platform {

class Notifications {
 public:
  virtual ~Notifications() = default;
  // The failure text when no notification service takes it; nothing else breaks.
  virtual Result<void, std::string> notify(std::string_view title, std::string_view body) = 0;
};

}  // namespace parlune::platform
