// The commands of support tickets, community links and privacy, tutorials,
// the account picture and the practice window's curated questions.
#pragma once

#include "lib/command_registry.h"

namespace parlune::account {

void register_support_commands(lib::CommandRegistry& commands);

}  // namespace parlune::account
