/*
 * Logs the install mode, then passes the file's path to xdg-open with the default hand-off limit
 * and returns its result.
 */
#include "platform/linux/xdg_update_installer.h"

#include <spdlog/spdlog.h>

#include "platform/linux/xdg_open.h"

namespace parlune::platform {

Result<void, std::string> XdgUpdateInstaller::start(const std::filesystem::path& file, std::string_view install_mode) {
  spdlog::info("Handing the setup program to the desktop's opener (install mode {})", install_mode);
  return run_xdg_open(file.string(), "the setup program");
}

}  // namespace parlune::platform
