// The set-up hook: run once on the UI thread before the event loop, strictly in
// order; the first failing step ends the start with its error.
//
// A later subsystem adds its state object at its place in the registration
// order and its step at its place in the sequence, in setup.cpp.
#pragma once

#include <string>

#include "base/result.h"
#include "lib/app_config.h"
#include "lib/app_handle.h"

namespace parlune::lifecycle {

// The failing step's own error text.
Result<void, std::string> setup_app(lib::AppHandle& app, const lib::AppConfig& config);

}  // namespace parlune::lifecycle
