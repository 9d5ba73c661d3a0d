// The accelerator syntax of the global shortcuts: modifiers and one key joined
// by "+", letter case ignored ("Ctrl+Alt+Space", "ctrl+shift+]", "Alt+F4").
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/global_shortcuts.h"

namespace parlune::os {

// The parsed combination, or the reason it is not one.
Result<platform::Shortcut, std::string> parse_combo(std::string_view text);

}  // namespace parlune::os
