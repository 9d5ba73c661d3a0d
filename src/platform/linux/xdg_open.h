// Runs the desktop's opener, xdg-open, on one argument: the argument goes to
// the program as it is, no shell ever reads it. Without a detected desktop,
// xdg-open runs the handler itself and stays until it closes; so an opener
// still running after the hand-off limit counts as having taken the argument,
// and a waiter thread reaps it whenever it ends.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "base/result.h"

namespace parlune::platform {

inline constexpr std::chrono::milliseconds kXdgOpenHandOff = std::chrono::seconds(5);

// Exit status 0 is success; any other end within the limit is the failure's text, naming `what`.
Result<void, std::string> run_xdg_open(std::string argument, std::string_view what,
                                       std::chrono::milliseconds hand_off = kXdgOpenHandOff);

}  // namespace parlune::platform
