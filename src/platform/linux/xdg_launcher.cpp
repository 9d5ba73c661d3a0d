/*
 * Accepts only addresses that start with "https:" and passes them unchanged to xdg-open under the
 * configured hand-off limit.
 */
#include "platform/linux/xdg_launcher.h"

#include <string>

#include "platform/linux/xdg_open.h"

namespace parlune::platform {

Result<void, std::string> XdgLauncher::open_uri(std::string_view uri) {
  if (!uri.starts_with("https:")) return unexpected(std::string("only https links are opened"));
  return run_xdg_open(std::string(uri), "the link", hand_off_);
}

}  // namespace parlune::platform
