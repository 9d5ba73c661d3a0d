/*
 * Deletes keys, sign-in and database in one command and reports what remained. Each of the three
 * deletions runs whatever the ones before it came to, so one failure does not keep the others from
 * being tried. The resets of guide, metrics and shortcuts run only once the database is empty. The
 * active-session slot stays locked throughout, which keeps a start from writing into data that is
 * being deleted.
 */
#include "ipc/data_wipe_commands.h"

#include <array>
#include <exception>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "account/wipe_sign_out.h"
#include "db/repo.h"
#include "db/retention.h"
#include "guide/guide_state.h"
#include "ipc/ipc_texts.h"
#include "lib/background_work.h"
#include "os/hotkey_bindings.h"
#include "os/hotkeys.h"
#include "rt/task_pool.h"
#include "secrets/api_keys.h"
#include "secrets/provider_credentials.h"
#include "session/events/session_alerts.h"

namespace parlune::ipc {
namespace {

void announce(lib::AppHandle& app, std::string_view event, const nlohmann::ordered_json& payload) {
  if (auto emitted = app.emit(event, payload); !emitted)
    spdlog::warn("{} could not be emitted: {}", event, emitted.error());
}

// OpenAI, then Groq; a failed worker counts as neither deleted.
std::array<bool, 2> delete_provider_keys(lib::AppHandle& app) {
  auto credentials = app.states().find<secrets::ProviderCredentials>();
  if (!credentials) return {true, true};  // no store: no key is kept anywhere
  // The lambda captures by reference, which holds because this call waits for the job's result
  // before credentials goes out of scope.
  auto deleted = rt::try_run_blocking(
      [&] { return secrets::delete_all_api_keys(credentials->store(), credentials->service_name()); });
  if (deleted) return *deleted;
  spdlog::error("key deletion job failed: {}", deleted.error().message);
  return {false, false};
}

bool wipe_database(lib::AppHandle& app) {
  auto db = app.states().find<db::DbRepo>();
  // A missing repository counts as not deleted, unlike a missing credential store above, which
  // counts as nothing left to delete.
  if (!db) return false;
  auto wiped = db::wipe_all_data(*db);
  if (!wiped) spdlog::error("local data not deleted: {}", display(wiped.error()));
  return wiped.has_value();
}

// The program's shortcuts go back to the defaults; conflicts do not matter here.
void reset_shortcuts(lib::AppHandle& app, app_session::AppSessionState& sessions) {
  auto& shortcuts = app.desktop().shortcuts;
  if (auto released = shortcuts.unregister_all(); !released)
    spdlog::warn("shortcuts not released: {}", released.error());
  // The bindings stay locked until the defaults are both stored and registered, so no other holder
  // of this lock sees one without the other.
  auto bindings = sessions.bindings.lock();
  *bindings = os::default_hotkey_bindings();
  (void)os::register_hotkey_bindings(shortcuts, *bindings);
}

}  // namespace

// For (true, false, true) the text reads "Data lokal: dihapus; key API utama: belum dihapus; key
// API kuota gratis: dihapus".
std::optional<lib::AppError> partial_wipe_error(bool local_data, bool main_key, bool free_quota_key) {
  if (local_data && main_key && free_quota_key) return std::nullopt;
  const auto state = [](bool deleted) { return deleted ? texts::kWipeDeleted : texts::kWipeNotDeleted; };
  return lib::detailed_error(
      lib::ErrorKind::PartialWipe, "error.data_wipe_partial",
      fmt::format(texts::kWipeIncomplete, state(local_data), state(main_key), state(free_quota_key)));
}

Result<void, lib::AppError> data_wipe(lib::AppHandle& app, app_session::AppSessionState& sessions) {
  // Held to the end: no session can start meanwhile.
  const auto held = sessions.active_session_id.lock();
  if (*held || sessions.finalizing()) {
    return unexpected(
        lib::detailed_error(lib::ErrorKind::SessionActive, "error.session_active", texts::kWipeDuringSession));
  }

  // Running jobs are told to stop; the wipe does not wait for them.
  lib::cancel_app_work(app, {lib::WorkKind::historyUpdate, lib::WorkKind::companyResearch});
  const auto [main_key, free_quota_key] = delete_provider_keys(app);
  const bool signed_out = account::sign_out_for_wipe(app);
  const bool local_data = wipe_database(app);

  // Sent even when a deletion failed, since one key may be gone while the other remains.
  announce(app, secrets::kCredentialsChanged, nullptr);
  if (signed_out) announce(app, account::kAccountChangedEvent, "*");
  // The resets below are skipped while the old data still exists. The first argument is false, so
  // partial_wipe_error has a value here and can be dereferenced.
  if (!local_data) return unexpected(*partial_wipe_error(false, main_key, free_quota_key));

  if (auto guide = app.states().find<guide::GuideState>()) guide::reset_guide_progress(*guide, app);
  sessions.status->lock()->metrics = session::SessionMetrics{};
  reset_shortcuts(app, sessions);
  if (auto target = sessions.event_handle()) {
    (void)session::emit_copilot_event(*target, session::events::UiAction{session::UiActionKind::dataWiped});
  }

  // A remaining key is reported before a failed sign-out, so when both happen the caller gets only
  // PartialWipe.
  if (auto partial = partial_wipe_error(true, main_key, free_quota_key)) return unexpected(std::move(*partial));
  if (!signed_out) return unexpected(lib::plain_error(lib::ErrorKind::Storage, "error.account.Storage"));
  return {};
}

void register_data_wipe_command(lib::CommandRegistry& commands) {
  commands.add("data_wipe", data_wipe, lib::app_handle, lib::state<app_session::AppSessionState>);
}

}  // namespace parlune::ipc
