// The update commands of the settings page: status, check, the start-up
// notice's claim and dismissal, install and cancel.
#pragma once

#include "lib/command_registry.h"

namespace parlune::updates {

void register_update_commands(lib::CommandRegistry& commands);

}  // namespace parlune::updates
