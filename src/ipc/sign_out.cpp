#include "ipc/sign_out.h"

#include "account/account_request.h"
#include "account/account_session.h"
#include "account/wipe_sign_out.h"
#include "assistant/config_store.h"
#include "engines/service_route.h"
#include "ipc/session_control.h"
#include "lib/background_work.h"
#include "lib/window_labels.h"

namespace parlune::ipc {

Result<void, lib::AppError> stop_managed_work_for_sign_out(lib::AppHandle& app) {
  // Only fired: each job empties its own slot when it ends.
  lib::cancel_app_work(app, {lib::WorkKind::historyUpdate, lib::WorkKind::companyResearch});
  // A live session on the service ends as at exit; its end must be stored
  // before the account it ran on goes.
  auto sessions = app.states().find<app_session::AppSessionState>();
  auto db = app.states().find<db::DbRepo>();
  if (sessions && db) return persist_session_at_exit(*sessions, *db);
  return {};
}

Result<bool, lib::AppError> account_logout(account::AccountState& state, lib::AppHandle& app, const db::DbRepo& repo,
                                           const std::string& window_label) {
  // The analysis stops in every access mode, so before the configuration is
  // read: one that cannot be read leaves no analysis running.
  lib::cancel_app_work(app, {lib::WorkKind::jobAnalysis});
  auto config = assistant::load_assistant_config(repo, app);
  if (!config) return unexpected(std::move(config.error()));
  if (engines::uses_managed_service(*config)) {
    if (auto stopped = stop_managed_work_for_sign_out(app); !stopped) return unexpected(std::move(stopped.error()));
  }
  bool confirmed = false;
  {
    auto held = account::lock_account(state);
    if (!held) return unexpected(std::move(held.error()));
    auto& data = **held;
    (void)account::load_stored_session(data);
    if (auto token = account::refresh_access_token(data)) {
      confirmed =
          account::account_request<nlohmann::json>(data, "/v1/auth/logout", nlohmann::json{{"accessToken", *token}})
              .has_value();
    }
    if (auto cleared = account::clear_stored_session(data); !cleared) return unexpected(std::move(cleared.error()));
  }
  if (auto practice = app.desktop().windows.window(lib::kPracticeLabel)) {
    (void)practice->hide();
    (void)practice->destroy();
  }
  (void)app.emit(account::kAccountChangedEvent, window_label);
  return confirmed;
}

}  // namespace parlune::ipc
