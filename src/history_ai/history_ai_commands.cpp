/*
 * Registers the commands that start and cancel the AI update of a stored session. Both receive the
 * app's one `HistoryWork`, which is how a cancel reaches a job started by another call.
 */
#include "history_ai/history_ai_commands.h"

#include "history_ai/regenerate.h"

namespace parlune::history_ai {

void register_history_ai_commands(lib::CommandRegistry& commands) {
  commands.add(
      "history_regenerate",
      [](const std::string& session_id, assistant::AssistantMode purpose, lib::AppHandle& app, const db::DbRepo& db,
         app_session::AppSessionState& sessions, HistoryWork& work) {
        // The services are bundled here, while `work` stays separate as the shared job slot.
        return history_regenerate(session_id, purpose, UpdateServices{db, app, sessions}, work);
      },
      lib::arg<std::string>("sessionId"), lib::arg<assistant::AssistantMode>("purpose"), lib::app_handle,
      lib::state<db::DbRepo>, lib::state<app_session::AppSessionState>, lib::state<HistoryWork>);
  commands.add(
      "history_cancel",
      [](HistoryWork& work) -> Result<void, lib::AppError> {
        // Succeeds even when no job is running.
        cancel_history_work(work);
        return {};
      },
      lib::state<HistoryWork>);
}

}  // namespace parlune::history_ai
