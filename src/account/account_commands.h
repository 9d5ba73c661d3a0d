// The account commands of the pages: status, e-mail and Google sign-in, sign-out.
#pragma once

#include "lib/app_handle.h"
#include "lib/command_registry.h"

namespace parlune::account {

void register_account_commands(lib::CommandRegistry& commands);

}  // namespace parlune::account
