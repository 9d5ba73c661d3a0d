// The commands of the meeting board and the open follow-ups.
#pragma once

#include "lib/command_registry.h"

namespace parlune::productivity {

void register_meeting_item_commands(lib::CommandRegistry& commands);

}  // namespace parlune::productivity
