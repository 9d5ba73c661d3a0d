// The settings page's report of unsaved changes, kept in the close guard.
#pragma once

#include "base/result.h"
#include "lib/app_error.h"
#include "lib/command_registry.h"
#include "lifecycle/close_guard.h"
#include "platform/page_call.h"

namespace parlune::lifecycle {

// Only the settings page may report: any other caller is refused and the guard
// stays as it was.
Result<void, lib::AppError> set_unsaved_changes(bool dirty, const platform::CallingWindow& window, CloseGuard& guard);

// `set_unsaved_changes`. `resolve_close_request` belongs with the shutdown it starts.
void register_close_guard_commands(lib::CommandRegistry& commands);

}  // namespace parlune::lifecycle
