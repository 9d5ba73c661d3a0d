/*
 * Signs the user out on this device even when the service cannot be told. Running work is
 * cancelled first; then, under the account lock, the service is asked and the stored session
 * cleared; last come the practice window and the event. Failing to load the config, take the lock
 * or clear the session returns before that last step.
 */
#include "account/sign_out.h"

#include "account/account_request.h"
#include "account/account_session.h"
#include "account/wipe_sign_out.h"
#include "assistant/config_store.h"
#include "history_ai/history_work.h"
#include "job_analysis/analysis_work.h"
#include "research/research_state.h"
#include "os/window.h"

namespace parlune::account {

// Job analysis is cancelled in every access mode, the other two only in managedPreview.
Result<void, lib::AppError> stop_work_for_sign_out(lib::AppHandle& app, assistant::AccessMode access_mode) {
  if (auto work = app.states().find<job_analysis::AnalysisWork>()) job_analysis::cancel_analysis_work(*work);
  if (access_mode == assistant::AccessMode::managedPreview) {
    // Only fired: the job empties its own slot when it ends.
    if (auto history = app.states().find<history_ai::HistoryWork>()) history_ai::cancel_history_work(*history);
    if (auto research = app.states().find<research::ResearchState>()) research::cancel_company_research(*research);
  }
  return {};
}

Result<bool, lib::AppError> account_logout(AccountState& state, lib::AppHandle& app, const db::DbRepo& repo,
                                           const std::string& window_label) {
  auto config = assistant::load_assistant_config(repo, app);
  if (!config) return unexpected(std::move(config.error()));
  if (auto stopped = stop_work_for_sign_out(app, config->accessMode); !stopped) {
    return unexpected(std::move(stopped.error()));
  }
  bool confirmed = false;
  {
    // The enclosing block ends the hold on the lock before the window and event calls.
    auto held = lock_account(state);
    if (!held) return unexpected(std::move(held.error()));
    auto& data = **held;
    (void)load_stored_session(data);
    // Without a token the request is skipped and confirmed stays false; the local session is still
    // cleared below.
    if (auto token = refresh_access_token(data)) {
      confirmed = account_request<nlohmann::json>(data, "/v1/auth/logout", nlohmann::json{{"accessToken", *token}})
                      .has_value();
    }
    if (auto cleared = clear_stored_session(data); !cleared) return unexpected(std::move(cleared.error()));
  }
  if (auto practice = app.desktop().windows.window(os::kPracticeLabel)) {
    (void)practice->hide();
    (void)practice->destroy();
  }
  (void)app.emit(kAccountChangedEvent, window_label);
  // False means the service did not confirm, not that the local sign-out failed.
  return confirmed;
}

}  // namespace parlune::account
