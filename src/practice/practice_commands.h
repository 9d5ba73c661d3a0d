// Every command of the practice window.
#pragma once

#include "lib/command_registry.h"

namespace parlune::practice {

void register_practice_commands(lib::CommandRegistry& commands);

}  // namespace parlune::practice
