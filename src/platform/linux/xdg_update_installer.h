// The setup program's start on Linux: this system cannot run a Windows setup
// program itself, so the verified file goes to the desktop's opener, which
// starts it where the desktop maps such programs to a runner and refuses it
// otherwise. An opener takes no install mode; it is only logged.
#pragma once

#include "platform/update_installer.h"

namespace parlune::platform {

class XdgUpdateInstaller final : public UpdateInstaller {
 public:
  Result<void, std::string> start(const std::filesystem::path& file, std::string_view install_mode) override;
};

}  // namespace parlune::platform
