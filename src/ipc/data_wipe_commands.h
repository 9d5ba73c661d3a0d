// The wipe of everything the program keeps for the user on this device: the
// database, both AI-service keys and the account's sign-in, then the resets
// that follow from an empty database.
#pragma once

#include <optional>

#include "app_session/app_session_state.h"
#include "base/result.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "lib/command_registry.h"

namespace parlune::ipc {

// Nothing when all three parts went; otherwise PartialWipe with the text that
// names each part's state.
std::optional<lib::AppError> partial_wipe_error(bool local_data, bool main_key, bool free_quota_key);

Result<void, lib::AppError> data_wipe(lib::AppHandle& app, app_session::AppSessionState& sessions);

void register_data_wipe_command(lib::CommandRegistry& commands);

}  // namespace parlune::ipc
