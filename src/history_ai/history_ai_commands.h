// history_regenerate and history_cancel: the AI update of a stored session,
// started and waited for by the page, and its cancellation.
#pragma once

#include "lib/command_registry.h"

namespace parlune::history_ai {

void register_history_ai_commands(lib::CommandRegistry& commands);

}  // namespace parlune::history_ai
