/*
 * Stores the settings page's report in the shared CloseGuard and registers the command that
 * carries it.
 */
#include "lifecycle/close_guard_commands.h"

namespace parlune::lifecycle {

Result<void, lib::AppError> set_unsaved_changes(bool dirty, const platform::CallingWindow& window, CloseGuard& guard) {
  if (window.label != "settings") {
    return unexpected(lib::plain_error(lib::ErrorKind::Forbidden, "error.permission_denied"));
  }
  guard.unsaved.store(dirty);
  return {};
}

void register_close_guard_commands(lib::CommandRegistry& commands) {
  // The argument sources stand in the order of the handler's parameters: dirty, window, guard.
  commands.add("set_unsaved_changes", set_unsaved_changes, lib::arg<bool>("dirty"), lib::calling_window,
               lib::state<CloseGuard>);
}

}  // namespace parlune::lifecycle
