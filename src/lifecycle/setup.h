// The set-up hook: run once on the UI thread before the event loop, strictly in
// order; the first failing step ends the start with its error.
//
// A later subsystem adds its state object at its place in the registration
// order and its step at its place in the sequence, in setup.cpp.
#pragma once

#include <string>

#include "lib/app_config.h"
#include "lib/app_handle.h"
#include "base/result.h"

namespace parlune::lifecycle {

inline constexpr const char* kUnsupportedTitle = "Unsupported Windows version";
inline constexpr const char* kUnsupportedText = "Parlune requires Windows 10 build 19041 or newer, or Windows 11 (x64).";
// A database that cannot be opened (damaged, not a database) is shown to the
// user with the library's text before the start ends.
inline constexpr const char* kStartFailedTitle = "Parlune startup failed";

// The failing step's own error text.
Result<void, std::string> setup_app(lib::AppHandle& app, const lib::AppConfig& config);

}  // namespace parlune::lifecycle
