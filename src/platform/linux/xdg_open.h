// Runs the desktop's opener, xdg-open, on one argument and waits for it: the
// argument goes to the program as it is, no shell ever reads it.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace parlune::platform {

// Exit status 0 is success; any other end is the failure's text, naming `what`.
Result<void, std::string> run_xdg_open(std::string argument, std::string_view what);

}  // namespace parlune::platform
