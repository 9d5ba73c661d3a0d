#include "lifecycle/commands.h"

#include "lifecycle/close_guard_commands.h"
#include "lifecycle/installation.h"

namespace parlune::lifecycle {

void register_application_commands(lib::CommandRegistry& commands) {
  register_installation_commands(commands);
  register_close_guard_commands(commands);
}

}  // namespace parlune::lifecycle
