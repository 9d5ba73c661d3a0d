// The message a page's bridge script posts for a command call:
// {secret, kind: "invoke", command, args: JSON text}. Any script of our origin
// can post anything, so every field's type is checked before it is read.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace parlune::platform::linux_desktop {

inline constexpr std::string_view kForeignCallRejection = "calls are taken only from the program's own pages";

struct PageInvoke {
  std::string command;
  nlohmann::json arguments;  // an object
};

// The call, or the rejection text for the page.
Result<PageInvoke, std::string> read_page_invoke(std::string_view message, std::string_view secret);

}  // namespace parlune::platform::linux_desktop
