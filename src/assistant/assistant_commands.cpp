/*
 * Puts loading and saving the assistant configuration behind the command registry. A save goes
 * through its refusals first, then writes the setting, and only then hands the same value to the
 * session metrics, the running session and the pages. Errors therefore come back only from steps
 * before the write or from the write itself; later failures are logged.
 */
#include "assistant/assistant_commands.h"

#include <spdlog/spdlog.h>

#include "assistant/assistant_texts.h"
#include "assistant/config_store.h"
#include "db/settings.h"
#include "interviews/plan_for_session.h"
#include "lib/error_conversions.h"
#include "records/codec.h"
#include "records/ordered_value.h"
#include "session/events/session_alerts.h"

namespace parlune::assistant {
namespace {

// What a running session cannot take without a restart.
bool session_features_differ(const AssistantConfig& stored, const AssistantConfig& wanted) {
  return stored.mode != wanted.mode || stored.accessMode != wanted.accessMode || stored.profileId != wanted.profileId ||
         stored.interviewPlanId != wanted.interviewPlanId;
}

lib::AppError session_active(std::string_view details) {
  return lib::detailed_error(lib::ErrorKind::SessionActive, "error.session_active", details);
}

}  // namespace

Result<AssistantConfig, lib::AppError> assistant_save(AssistantConfig config, lib::AppHandle& app, const db::DbRepo& db,
                                                      app_session::AppSessionState& sessions) {
  // Held until return, so the session checked below is still the active one when the update is
  // sent to it.
  const auto active = sessions.active_session_id.lock();
  if (sessions.finalizing()) {
    return unexpected(session_active(texts::kSummaryFinishing));
  }
  auto stored = load_assistant_config(db, app);
  if (!stored) return unexpected(std::move(stored.error()));
  // With a session active, a new answerLanguage passes, while going from interview to meeting is
  // refused.
  if (*active && session_features_differ(*stored, config)) {
    return unexpected(session_active(texts::kOnlyLanguageDuringSession));
  }
  if (auto valid = interviews::validate_config_and_plan(config, db); !valid) {
    return unexpected(std::move(valid.error()));
  }
  auto written =
      lib::map_storage_result(db::set_setting(db, std::string(kAssistantConfigKey), records::to_json_text(config)));
  if (!written) return unexpected(std::move(written.error()));

  // Stored: from here on nothing undoes the save or reports it as failed.
  session::SessionMetrics snapshot;
  {
    // The inner scope frees the status lock before the event goes out; the event carries the copy
    // taken under it.
    auto status = sessions.status->lock();
    status->metrics.generationLimit = config.generationLimit;
    snapshot = status->metrics;
  }
  if (auto emitted = session::emit_copilot_event(app, session::events::SessionMetricsChanged{snapshot}); !emitted) {
    spdlog::warn("Session metrics could not be emitted after the assistant save: {}", emitted.error());
  }
  const auto payload = records::to_ordered_value(config);
  // The result has two layers: an empty outer value passes silently, and only an inner error is
  // logged.
  if (auto sent = sessions.send_holding_sender_lock(session::SessionCommand::UpdateConfig{config}); sent && !*sent) {
    spdlog::warn("The ended session did not take the saved assistant configuration: {}", rt::to_text(sent->error()));
  }
  if (auto emitted = app.emit(kAssistantConfigEvent, payload); !emitted) {
    spdlog::warn("assistant-config could not be emitted: {}", emitted.error());
  }
  return config;
}

void register_assistant_commands(lib::CommandRegistry& commands) {
  // The trailing entries supply the handler's arguments and must stand in its parameter order; the
  // lambda swaps them for the loader.
  commands.add(
      "assistant_get", [](lib::AppHandle& app, const db::DbRepo& db) { return load_assistant_config(db, app); },
      lib::app_handle, lib::state<db::DbRepo>);
  commands.add("assistant_save", assistant_save, lib::arg<AssistantConfig>("config"), lib::app_handle,
               lib::state<db::DbRepo>, lib::state<app_session::AppSessionState>);
}

}  // namespace parlune::assistant
