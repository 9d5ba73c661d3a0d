// assistant_get and assistant_save: the settings and overlay pages read and save
// the assistant configuration; every save reaches all pages and the running
// session.
#pragma once

#include "app_session/app_session_state.h"
#include "assistant/assistant_config_record.h"
#include "base/result.h"
#include "db/repo.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "lib/command_registry.h"

namespace parlune::assistant {

// Holds active_session_id throughout. While a session runs, only the keys other
// than the mode, access mode, profile and plan may change. Once the new
// configuration is stored the save succeeds: a session that cannot take it or
// an event that cannot be sent is logged and the save goes on. Answers the
// stored configuration.
Result<AssistantConfig, lib::AppError> assistant_save(AssistantConfig config, lib::AppHandle& app, const db::DbRepo& db,
                                                      app_session::AppSessionState& sessions);

void register_assistant_commands(lib::CommandRegistry& commands);

}  // namespace parlune::assistant
