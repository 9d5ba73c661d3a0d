// The history page's commands over stored sessions: listing, search, the side
// records, renaming, bookmarks, transcript corrections, deletion and export.
#pragma once

#include "lib/command_registry.h"

namespace parlune::productivity {

void register_history_commands(lib::CommandRegistry& commands);

}  // namespace parlune::productivity
