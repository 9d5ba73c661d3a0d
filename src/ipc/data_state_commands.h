// Whether saving works since the start and why not, for the settings page's
// notice; and the fresh database it offers after a damaged file.
#pragma once

#include "app_session/app_session_state.h"
#include "base/result.h"
#include "db/data_state.h"
#include "db/data_status.h"
#include "db/repo.h"
#include "lib/app_error.h"
#include "lib/command_registry.h"

namespace parlune::ipc {

Result<db::DataState, lib::AppError> data_status(const db::DataStatus& status);

// Only after a damaged start and without a running session; the pages then
// forget what they held, as after a wipe.
Result<db::DataState, lib::AppError> data_start_fresh(db::DataStatus& status, const db::DbRepo& repo,
                                                      app_session::AppSessionState& sessions);

void register_data_state_commands(lib::CommandRegistry& commands);

}  // namespace parlune::ipc
