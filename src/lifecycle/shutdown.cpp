/*
 * Decides whether the program may close and then takes it down once. `close_guard_holds` asks the
 * settings page about unsaved work, and `resolve_close_request` brings back the answer.
 * `begin_shutdown` runs the stops on the calling thread, then hands the cancellations, the saving
 * of the session and the exit to a pool task. The flags `reviewing` and `shutting_down` keep
 * repeated requests from starting either part twice.
 */
#include "lifecycle/shutdown.h"

#include <memory>
#include <utility>

#include <spdlog/spdlog.h>

#include "app_session/app_session_state.h"
#include "db/repo.h"
#include "ipc/session_control.h"
#include "lib/background_work.h"
#include "lib/command_registry.h"
#include "lib/window_labels.h"
#include "os/window.h"
#include "practice/practice_work.h"
#include "profile/import_cv/cv_imports.h"
#include "reminders/reminder_state.h"
#include "rt/task_pool.h"
#include "teleprompter_voice/voice_follow_work.h"
#include "updates/update_install.h"

namespace parlune::lifecycle {

// The cancellations in the shutdown's order: each subsystem's step takes its
// place in this list.
ShutdownSteps shutdown_steps(lib::AppHandle& app) {
  // A state object that is not registered adds no step. Each closure captures what it found by
  // value, so it can still run later on the pool.
  ShutdownSteps steps;
  if (auto updates = app.states().find<updates::UpdateState>()) {
    steps.cancellations.push_back([updates] { updates::end_update_work(*updates); });
  }
  if (auto reminders = app.states().find<reminders::ReminderState>()) {
    steps.cancellations.push_back([reminders] { reminders->token.cancel(); });
  }
  if (auto work = app.states().find<teleprompter_voice::VoiceFollowWork>()) {
    steps.stops.push_back([work] { teleprompter_voice::stop_voice_follow(*work); });
  }
  if (auto imports = app.states().find<profile::CvImports>()) {
    steps.stops.push_back([imports] { profile::stop_cv_imports(*imports); });
  }
  if (auto work = app.states().find<practice::PracticeWork>()) {
    steps.stops.push_back([work] { practice::stop_practice(*work); });
  }
  if (auto sessions = app.states().find<app_session::AppSessionState>()) {
    steps.cancellations.push_back([sessions] {
      // The lock is a temporary that ends with the initializer, so `cancel` runs on a copy with
      // the lock already released.
      if (auto stop = *sessions->stop_token.lock()) stop->cancel();
      if (auto finish = *sessions->finish_token.lock()) finish->cancel();
    });
    // Without a repository `persist_session` stays empty and the cleanup skips it.
    if (auto db = app.states().find<db::DbRepo>()) {
      steps.persist_session = [sessions, db] { return ipc::persist_session_at_exit(*sessions, *db); };
    }
  }
  // The background jobs by kind, each at its place in the order.
  if (auto background = app.states().find<lib::BackgroundWork>()) {
    steps.cancellations.push_back([background] { background->cancel({lib::WorkKind::companyResearch}); });
    steps.cancellations.push_back([background] { background->cancel({lib::WorkKind::historyUpdate}); });
    steps.cancellations.push_back([background] { background->cancel({lib::WorkKind::jobAnalysis}); });
    steps.cancellations.push_back([background] {
      // Unlike the other cancellations this one waits, up to `kDownloadStopLimit`, so it delays
      // the saving of the session that follows the list.
      background->cancel({lib::WorkKind::modelDownload});
      // The download removes its partial file as it ends.
      if (!background->wait_idle({lib::WorkKind::modelDownload},
                                 std::chrono::steady_clock::now() + kDownloadStopLimit)) {
        spdlog::warn("Model download still running at shutdown");
      }
    });
  }
  return steps;
}

bool close_guard_holds(lib::AppHandle& app) {
  auto guard = app.states().find<CloseGuard>();
  if (!guard || !guard->unsaved.load()) return false;
  bool expected = false;
  // Only the request that turns the flag from false to true brings up the question; further ones
  // are held without a second event.
  if (!guard->reviewing.compare_exchange_strong(expected, true)) return true;
  auto settings = app.desktop().windows.window(lib::kSettingsLabel);
  if (!settings) {
    guard->reviewing.store(false);
    return true;
  }
  (void)settings->set_skip_taskbar(false);
  (void)settings->show();
  (void)settings->focus();
  // If the page could not be told, no answer will come, so the flag is cleared and the next
  // request asks again.
  if (!app.emit("review-close", nullptr)) guard->reviewing.store(false);
  return true;
}

void begin_shutdown(lib::AppHandle& app) { begin_shutdown(app, shutdown_steps(app)); }

void begin_shutdown(lib::AppHandle& app, ShutdownSteps steps) {
  auto state = app.states().find<app_session::AppSessionState>();
  // Without session state there is no flag to guard a second call and no session to save, so none
  // of the steps run.
  if (!state) {
    app.desktop().windows.exit(0);
    return;
  }
  bool expected = false;
  // The first caller wins; a later one returns here and its freshly built steps are dropped
  // unused.
  if (!state->shutting_down.compare_exchange_strong(expected, true)) return;
  spdlog::info("Shutdown started: {} stops, {} cancellations", steps.stops.size(), steps.cancellations.size());
  for (const auto& stop : steps.stops) stop();
  rt::spawn([app = app.shared_from_this(), steps = std::move(steps)] { shutdown_cleanup(*app, steps); });
}

void shutdown_cleanup(lib::AppHandle& app, const ShutdownSteps& steps) {
  for (const auto& cancel : steps.cancellations) cancel();
  if (steps.persist_session) {
    // Shared with the task because after a timeout this function moves on while the task may still
    // write its result.
    auto outcome = std::make_shared<Result<void, lib::AppError>>();
    auto persist = rt::spawn([outcome, persist = steps.persist_session] { *outcome = persist(); });
    // The result is read only when the wait succeeded; on a timeout it may be half written.
    if (!persist.wait_for(kSessionPersistLimit)) {
      spdlog::warn("Shutdown cleanup deadline reached");
    } else if (!*outcome) {
      spdlog::warn("Session persistence failed during shutdown error={}", lib::app_error_text(outcome->error()));
    }
  }
  auto& windows = app.desktop().windows;
  // Windows go only after the session step has ended or run out of time; a failed `destroy` does
  // not hold up the exit.
  for (auto& window : windows.windows()) (void)window->destroy();
  spdlog::info("Shutdown finished; exiting with code 0");
  windows.exit(0);
}

Result<void, lib::AppError> resolve_close_request(bool leave, const platform::CallingWindow& window,
                                                  lib::AppHandle& app, CloseGuard& guard) {
  if (window.label != lib::kSettingsLabel) {
    return unexpected(lib::plain_error(lib::ErrorKind::Forbidden, "error.permission_denied"));
  }
  // Either answer ends the review, and leaving counts only while one was open. A second "leave"
  // finds false and does nothing; after "stay" the next close request can ask again.
  const bool was_reviewing = guard.reviewing.exchange(false);
  if (leave && was_reviewing) begin_shutdown(app);
  return {};
}

Result<void, lib::AppError> app_exit(lib::AppHandle& app) {
  if (!close_guard_holds(app)) begin_shutdown(app);
  return {};
}

void register_shutdown_commands(lib::CommandRegistry& commands) {
  commands.add("resolve_close_request", resolve_close_request, lib::arg<bool>("leave"), lib::calling_window,
               lib::app_handle, lib::state<CloseGuard>);
  commands.add("app_exit", app_exit, lib::app_handle);
}

}  // namespace parlune::lifecycle
