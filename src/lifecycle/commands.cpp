#include "lifecycle/commands.h"

#include "ipc/window_commands.h"
#include "lifecycle/close_guard_commands.h"
#include "lifecycle/installation.h"
#include "lifecycle/shutdown.h"

namespace parlune::lifecycle {

void register_application_commands(lib::CommandRegistry& commands) {
  register_installation_commands(commands);
  register_close_guard_commands(commands);
  register_shutdown_commands(commands);
  ipc::register_window_commands(commands);
}

}  // namespace parlune::lifecycle
