// The live global-shortcut bindings: one combination text per action.
#pragma once

#include <map>
#include <string>

#include "os/hotkey_binding.h"

namespace parlune::os {

using HotkeyBindingMap = std::map<HotkeyAction, std::string>;

}  // namespace parlune::os
