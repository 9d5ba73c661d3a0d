// Registers start_session and the nine session control commands.
#pragma once

#include "lib/command_registry.h"

namespace parlune::ipc {

void register_session_commands(lib::CommandRegistry& commands);

}  // namespace parlune::ipc
