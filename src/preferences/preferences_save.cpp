/*
 * Checks new preferences against the stored ones and the running session, writes them as JSON text
 * and tells the pages. save_app_preferences does the checks that depend on the session, the keys
 * and the local model, then gives write_app_preferences a function that does the storing. During a
 * session that function also informs the session, after the write and before the event goes out.
 * active_session_id stays locked throughout, so all these steps see the same session.
 */
#include "preferences/preferences_save.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include <spdlog/spdlog.h>

#include "ai/traits/engine_key.h"
#include "assistant/config_store.h"
#include "db/settings.h"
#include "lib/error_conversions.h"
#include "local_stt/cpu_support.h"
#include "local_stt/model_paths.h"
#include "preferences/preferences_store.h"
#include "preferences/preferences_texts.h"
#include "records/codec.h"
#include "records/ordered_value.h"
#include "rt/task_pool.h"
#include "secrets/api_keys.h"

namespace parlune::preferences {
namespace {

lib::AppError session_active(std::string_view details) {
  return lib::detailed_error(lib::ErrorKind::SessionActive, "error.session_active", details);
}

// A provider that is not in the list counts as having no key.
bool has_key(const std::vector<secrets::ProviderKeyStatus>& statuses, secrets::ProviderId provider) {
  for (const auto& status : statuses) {
    if (status.provider == provider) return status.hasKey;
  }
  return false;
}

// The key status of both providers. With no session running nothing depends on
// it, so a keyring that is missing or locked then counts as holding no key.
Result<std::vector<secrets::ProviderKeyStatus>, lib::AppError> key_statuses(
    const secrets::ProviderCredentials& credentials, bool session_running) {
  auto listed = rt::try_run_blocking(
      [&] { return secrets::list_provider_key_status(credentials.store(), credentials.service_name()); });
  // The outer failure means the blocking task itself did not complete; the credential store's own
  // error is the inner result, handled below.
  if (!listed) return unexpected(lib::internal_error());
  auto& statuses = *listed;
  if (statuses) return std::move(*statuses);
  // Only a keyring failure is forgiven, and only without a session. Any other credential error
  // still stops the save.
  if (!session_running && statuses.error().kind == secrets::CredentialError::Kind::Keyring) {
    spdlog::warn("Key status unavailable, counted as no key: {}", secrets::display(statuses.error()));
    return std::vector<secrets::ProviderKeyStatus>{{secrets::ProviderId::openAi, false},
                                                   {secrets::ProviderId::groq, false}};
  }
  return unexpected(lib::map_secret_error(std::move(statuses.error())));
}

// Applies only when the local engine is wanted. If engine and model are both unchanged nothing is
// checked, so other preferences can be saved even when the model file has gone. Going from base to
// small is checked, although the engine stays the same.
Result<void, lib::AppError> check_local_engine(const AppPreferences& stored, const AppPreferences& wanted,
                                               bool session_running, const lib::AppHandle& app) {
  if (wanted.transcriptionEngine != TranscriptionEngine::localWhisper) return {};
  if (stored.transcriptionEngine == TranscriptionEngine::localWhisper &&
      stored.localWhisperModel == wanted.localWhisperModel) {
    return {};
  }
  // An unsupported processor is refused with or without a session, unlike the missing model below.
  if (!local_stt::check_local_engine_cpu()) {
    return unexpected(
        lib::detailed_error(lib::ErrorKind::UnsupportedCpu, "error.internal", texts::kLocalCpuUnsupported));
  }
  auto path = local_stt::local_model_path(app, wanted.localWhisperModel);
  if (!path) return unexpected(std::move(path.error()));
  // The error_code overload does not throw on a file system error but gives false, so a path that
  // cannot be examined counts as not downloaded.
  const auto downloaded = rt::try_run_blocking([&] {
    std::error_code ignored;
    return std::filesystem::is_regular_file(*path, ignored);
  });
  if (!downloaded) return unexpected(lib::internal_error());
  // Without a session a missing model is accepted, so the choice can be stored before the file is
  // there.
  if (!*downloaded && session_running) {
    return unexpected(lib::detailed_error(lib::ErrorKind::ModelMissing, "error.internal", texts::kLocalModelMissing));
  }
  return {};
}

// Tells the running session whether an answer engine is usable, and shows it
// in the session's metrics.
void hand_over_to_session(app_session::AppSessionState& sessions, const std::string& session_id,
                          bool answers_available) {
  // An empty result passes silently and a failed send is only logged: the preferences are already
  // stored by now, and neither may turn the save into an error.
  if (auto sent = sessions.send_holding_sender_lock(session::SessionCommand::SetGenerationEnabled{answers_available});
      sent && !*sent) {
    spdlog::warn("The ended session did not take the engine change: {}", rt::to_text(sent->error()));
  }
  // The lock on the target is kept to the end of the function. If the target no longer exists, the
  // metrics are left as they are.
  const auto target = sessions.event_target.lock();
  if (auto handle = target->lock()) {
    const session::SessionEventContext context{std::move(handle), session_id, sessions.status};
    session::update_own_session_metrics(
        context, [&](session::SessionMetrics& metrics) { metrics.generationEnabled = answers_available; });
  }
}

}  // namespace

Result<void, lib::AppError> write_app_preferences(const AppPreferences& preferences, const db::DbRepo& db,
                                                  lib::AppHandle& app, const PreferencesStore& store) {
  // These range checks stand here because every save passes through this function, whichever store
  // it brings. Retention of 30 days passes and 60 does not; step 5 passes, 0 and 6 do not.
  if (!valid_retention(preferences.retentionDays)) {
    return unexpected(lib::plain_error(lib::ErrorKind::Validation, "error.retention_invalid"));
  }
  if (preferences.onboardingStep < 1 || preferences.onboardingStep > 5) {
    return unexpected(lib::plain_error(lib::ErrorKind::Validation, "error.preferences_invalid"));
  }
  const auto text = records::to_json_text(preferences);
  // A given store replaces the plain write entirely, so it has to write the text itself.
  auto stored =
      store ? store(text) : lib::map_storage_result(db::set_setting(db, std::string(kAppPreferencesKey), text));
  if (!stored) return stored;
  // Sent only after a successful store, so pages never hear of preferences that were not kept. A
  // failed event does not undo the save.
  if (auto emitted = app.emit(kAppPreferencesEvent, records::to_ordered_value(preferences)); !emitted) {
    spdlog::warn("app-preferences could not be emitted: {}", emitted.error());
  }
  return {};
}

Result<void, lib::AppError> save_app_preferences(const AppPreferences& preferences, const db::DbRepo& db,
                                                 app_session::AppSessionState& sessions, lib::AppHandle& app,
                                                 const secrets::ProviderCredentials& credentials) {
  // The guard lives to the end of the function. That keeps running true to the facts through every
  // check and makes reading the session id in the storing function valid.
  const auto active = sessions.active_session_id.lock();
  const bool running = active->has_value();
  auto stored = load_app_preferences(db);
  if (!stored) return unexpected(std::move(stored.error()));

  if (running) {
    // Builds the one record a session allows: the stored one with the three wanted engine choices.
    // Any difference left lies outside them and refuses the whole save. Changing the answer
    // provider and retention from 30 to 90 together stores neither.
    AppPreferences engines_only = *stored;
    engines_only.transcriptionEngine = preferences.transcriptionEngine;
    engines_only.answerProvider = preferences.answerProvider;
    engines_only.localWhisperModel = preferences.localWhisperModel;
    if (preferences_differ(engines_only, preferences)) {
      return unexpected(session_active(texts::kOnlyEnginesDuringSession));
    }
  }
  auto keys = key_statuses(credentials, running);
  if (!keys) return unexpected(std::move(keys.error()));
  // Asked after the key lookup, which can block, so a finish that began meanwhile is still
  // noticed.
  if (running && sessions.finalizing()) {
    return unexpected(session_active(texts::kMeetingFinishing));
  }

  // cloud_engine is empty for an engine that needs no provider key, which skips the check. An
  // unchanged engine skips it too, so a new answer provider is not refused over the transcription
  // key.
  const auto cloud_engine = ai::engine_key(preferences.transcriptionEngine);
  if (running && preferences.transcriptionEngine != stored->transcriptionEngine && cloud_engine &&
      !has_key(*keys, *cloud_engine)) {
    return unexpected(lib::detailed_error(lib::ErrorKind::NoApiKey, "error.no_api_key", texts::kNoTranscriptionKey));
  }
  if (auto local = check_local_engine(*stored, preferences, running, app); !local) return local;

  const bool answers_available = has_key(*keys, preferences.answerProvider);
  // During a session a missing answer key is accepted only in meeting mode; the save then goes on
  // and the session is told that answers are unavailable. This holds even when the provider did
  // not change. Without a session no key is required.
  if (!answers_available && running) {
    auto config = assistant::load_assistant_config(db, app);
    if (!config) return unexpected(std::move(config.error()));
    if (config->mode != assistant::AssistantMode::meeting) {
      return unexpected(lib::detailed_error(lib::ErrorKind::NoApiKey, "error.no_api_key", texts::kNoAnswerKey));
    }
  }
  // Capturing by reference works because write_app_preferences calls the function before it
  // returns, while active and keys are still alive.
  return write_app_preferences(preferences, db, app, [&](const std::string& text) -> Result<void, lib::AppError> {
    auto written = lib::map_storage_result(db::set_setting(db, std::string(kAppPreferencesKey), text));
    // After a failed write the session is told nothing and no event is sent, so both stay in step
    // with what is stored.
    if (!written) return written;
    if (running) hand_over_to_session(sessions, **active, answers_available);
    return {};
  });
}

}  // namespace parlune::preferences
