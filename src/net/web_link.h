// The one way the core opens a web address: a plain https address, checked,
// handed to the system's launcher. Opening blocks until the system has taken
// the address, so callers run it on the pool for blocking work.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"

namespace parlune::net {

inline constexpr std::size_t kMaxWebLinkBytes = 16384;
inline constexpr std::string_view kInvalidWebLink = "Invalid web link";

// Refuses with "Invalid web link" anything longer than 16384 bytes, holding a
// control character, not an absolute https URL with a host, or carrying a user
// name or password; otherwise the normalised address.
Result<std::string, std::string> checked_web_link(std::string_view link);

// The checked address handed to the launcher (the platform's, or any with the
// same open_uri); its outcome is the result.
template <class Launcher>
Result<void, std::string> open_web_link(Launcher& launcher, std::string_view link) {
  auto address = checked_web_link(link);
  if (!address) return unexpected(std::move(address.error()));
  return launcher.open_uri(*address);
}

}  // namespace parlune::net
