/*
 * Connects the page's update commands to UpdateState. Each handler is a thin step: it reads or
 * changes the record under its lock, or passes the call to the check or the installation, which
 * report through status events.
 */
#include "updates/update_commands.h"

#include "app_session/app_session_state.h"
#include "updates/update_check.h"
#include "updates/update_install.h"

namespace parlune::updates {
namespace {

Result<UpdateStatus, lib::AppError> updates_status(UpdateState& state) { return state.record.lock()->status; }

Result<UpdateStatus, lib::AppError> updates_check(lib::AppHandle& app, UpdateState& state) {
  return check_for_update(app, state, false);
}

// Never during a live session; the two locks are never held together.
Result<bool, lib::AppError> updates_claim_notice(UpdateState& state, app_session::AppSessionState& sessions) {
  // The session lock is a temporary, freed at the end of this condition. Returning here leaves the
  // notice pending, so a later claim can still get it.
  if (sessions.active_session_id.lock()->has_value()) return false;
  auto record = state.record.lock();
  const bool claimed =
      record->status.phase == UpdatePhase::available && record->notice_pending && !record->notice_shown;
  // Both flags change under the lock of the test, so only one of several claims gets true.
  if (claimed) {
    record->notice_pending = false;
    record->notice_shown = true;
  }
  return claimed;
}

// Setting notice_shown also keeps later automatic checks from raising the notice again.
Result<void, lib::AppError> updates_dismiss_notice(UpdateState& state) {
  auto record = state.record.lock();
  record->notice_pending = false;
  record->notice_shown = true;
  return {};
}

// Success means that the installation was started or already existed, not that it finished.
Result<void, lib::AppError> updates_install(lib::AppHandle& app, UpdateState& state) {
  return start_update_install(app, state);
}

Result<void, lib::AppError> updates_cancel(UpdateState& state) {
  cancel_update(state);
  return {};
}

}  // namespace

void register_update_commands(lib::CommandRegistry& commands) {
  // The arguments after each function supply its parameters in the same order.
  commands.add("updates_status", updates_status, lib::state<UpdateState>);
  commands.add("updates_check", updates_check, lib::app_handle, lib::state<UpdateState>);
  commands.add("updates_claim_notice", updates_claim_notice, lib::state<UpdateState>,
               lib::state<app_session::AppSessionState>);
  commands.add("updates_dismiss_notice", updates_dismiss_notice, lib::state<UpdateState>);
  commands.add("updates_install", updates_install, lib::app_handle, lib::state<UpdateState>);
  commands.add("updates_cancel", updates_cancel, lib::state<UpdateState>);
}

}  // namespace parlune::updates
