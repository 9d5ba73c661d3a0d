// The system's opener of web addresses: hands one address to the default
// browser and returns once the system has taken it. It blocks, so it runs on
// the pool for blocking work.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace parlune::platform {

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Only https: addresses; the failure's text otherwise.
  virtual Result<void, std::string> open_uri(std::string_view uri) = 0;
};

}  // namespace parlune::platform
