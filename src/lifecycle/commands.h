// Every command handler built so far, registered by the desktop set-up and the
// test host alike; each subsystem adds its own `register_*_commands` here.
#pragma once

#include "lib/command_registry.h"

namespace parlune::lifecycle {

void register_application_commands(lib::CommandRegistry& commands);

}  // namespace parlune::lifecycle
