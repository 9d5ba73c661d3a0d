// The reminder setting of each interview plan, and its calendar export.
#pragma once

#include "lib/command_registry.h"

namespace parlune::reminders {

void register_reminder_commands(lib::CommandRegistry& commands);

}  // namespace parlune::reminders
