// `set_interface_locale`: the pages name the language they show, at boot and on
// every switch, and the core's own texts follow it.
#pragma once

#include <string>

#include "base/result.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "lib/command_registry.h"

namespace parlune::lifecycle {

// "en-US" or "id-ID": stores the language and relabels the tray menu. Any
// other text is refused with Validation and changes nothing.
Result<void, lib::AppError> set_interface_locale(const std::string& locale, lib::AppHandle& app);

void register_interface_language_commands(lib::CommandRegistry& commands);

}  // namespace parlune::lifecycle
