// The live shortcut bindings: every hotkey action with its combination text.
#pragma once

#include <map>
#include <string>

#include "os/hotkey_binding.h"

namespace parlune::os {

using HotkeyMap = std::map<HotkeyAction, std::string>;

}  // namespace parlune::os
