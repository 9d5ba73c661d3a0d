/*
 * Answers whether saving works and, after a damaged start, swaps in a new database.
 * data_start_fresh checks for a session first, then for the damaged state, and only then touches
 * the file. Only a successful replacement clears savingOff in the shared DataStatus and tells the
 * pages to drop what they held.
 */
#include "ipc/data_state_commands.h"

#include <spdlog/spdlog.h>

#include "db/data_opening.h"
#include "session/events/session_alerts.h"

namespace parlune::ipc {

Result<db::DataState, lib::AppError> data_status(const db::DataStatus& status) { return status.state(); }

Result<db::DataState, lib::AppError> data_start_fresh(db::DataStatus& status, const db::DbRepo& repo,
                                                      app_session::AppSessionState& sessions) {
  // Held to the end: no session can start on the file being replaced.
  const auto held = sessions.active_session_id.lock();
  if (*held || sessions.finalizing()) {
    return unexpected(lib::plain_error(lib::ErrorKind::SessionActive, "error.session_active"));
  }
  // A local copy: the shared status changes only through set() below, so a failed replacement
  // leaves the damaged state in place and the command can be tried again.
  auto state = status.state();
  if (state.savingOff != db::SavingOff::damaged)
    return unexpected(lib::plain_error(lib::ErrorKind::Validation, "error.validation"));
  if (auto fresh = db::start_fresh_database(repo, status.folder()); !fresh) {
    spdlog::error("no fresh database: {}", db::display(fresh.error()));
    return unexpected(lib::plain_error(lib::ErrorKind::Database, "error.database"));
  }
  spdlog::info("fresh database started; the damaged one is kept at {}", state.damagedCopy.value_or("(no copy)"));
  state.savingOff.reset();
  status.set(state);
  // With no event target attached the notice is skipped, and the command still succeeds.
  if (auto target = sessions.event_handle()) {
    (void)session::emit_copilot_event(*target, session::events::UiAction{session::UiActionKind::dataWiped});
  }
  return state;
}

void register_data_state_commands(lib::CommandRegistry& commands) {
  commands.add("data_status", data_status, lib::state<db::DataStatus>);
  commands.add("data_start_fresh", data_start_fresh, lib::state<db::DataStatus>, lib::state<db::DbRepo>,
               lib::state<app_session::AppSessionState>);
}

}  // namespace parlune::ipc
