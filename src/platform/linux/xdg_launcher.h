// Opens web addresses with xdg-open, the desktop's own opener. The address is
// its one argument: no shell ever reads it.
#pragma once

#include "platform/launcher.h"

namespace parlune::platform {

class XdgLauncher final : public Launcher {
 public:
  Result<void, std::string> open_uri(std::string_view uri) override;
};

}  // namespace parlune::platform
