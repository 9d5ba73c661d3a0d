// The one way the core opens a web address: a plain https address, checked,
// handed to the system's launcher. It blocks until the system has taken the
// address, so callers run it on the pool for blocking work.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/launcher.h"

namespace parlune::account {

inline constexpr std::size_t kMaxWebLinkBytes = 16384;

// Refuses with "Invalid web link" anything longer than 16384 bytes, holding a
// control character, not an absolute https URL with a host, or carrying a user
// name or password; otherwise the launcher's outcome for the normalised address.
Result<void, std::string> open_web_link(platform::Launcher& launcher, std::string_view link);

}  // namespace parlune::account
