// The overlay and desktop commands: window modes, the settings window's
// privacy, docking and the layout reset, and the shortcut bindings.
#pragma once

#include "lib/command_registry.h"

namespace parlune::ipc {

void register_window_commands(lib::CommandRegistry& commands);

}  // namespace parlune::ipc
