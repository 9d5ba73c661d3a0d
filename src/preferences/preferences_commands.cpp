/*
 * Lets the page read the application preferences, replace them whole or change just the engine
 * choices. Both writers hold preferences_lock until they return and save through
 * save_app_preferences, which takes active_session_id itself. The lock order is therefore
 * preferences_lock first, active_session_id second.
 */
#include "preferences/preferences_commands.h"

#include <mutex>

#include "preferences/preferences_save.h"
#include "preferences/preferences_store.h"

namespace parlune::preferences {

Result<void, lib::AppError> preferences_save(AppPreferences preferences, lib::AppHandle& app, const db::DbRepo& db,
                                             app_session::AppSessionState& sessions,
                                             const secrets::ProviderCredentials& credentials) {
  // save_app_preferences relies on its caller for this lock and does not take it.
  const std::lock_guard settings(sessions.preferences_lock);
  return save_app_preferences(preferences, db, sessions, app, credentials);
}

Result<AppPreferences, lib::AppError> set_ai_engines(std::optional<TranscriptionEngine> transcription_engine,
                                                     std::optional<ProviderId> answer_provider,
                                                     std::optional<LocalWhisperModel> local_whisper_model,
                                                     lib::AppHandle& app, const db::DbRepo& db,
                                                     app_session::AppSessionState& sessions,
                                                     const secrets::ProviderCredentials& credentials) {
  const std::lock_guard settings(sessions.preferences_lock);
  // Loaded under the same lock as the save below. Otherwise another save could land between the
  // two and be overwritten with the older values.
  auto preferences = load_app_preferences(db);
  if (!preferences) return preferences;
  // A choice left out keeps its stored value: with only answer_provider given, the transcription
  // engine and the local model stay as they were.
  if (transcription_engine) preferences->transcriptionEngine = *transcription_engine;
  if (answer_provider) preferences->answerProvider = *answer_provider;
  if (local_whisper_model) preferences->localWhisperModel = *local_whisper_model;
  if (auto saved = save_app_preferences(*preferences, db, sessions, app, credentials); !saved) {
    return unexpected(std::move(saved.error()));
  }
  // The merged record goes back, so the page sees the choices it did not send as well.
  return preferences;
}

void register_preferences_commands(lib::CommandRegistry& commands) {
  using lib::state;
  // Only reads, and takes no preferences_lock here.
  commands.add(
      "preferences_get", [](const db::DbRepo& db) { return load_app_preferences(db); }, state<db::DbRepo>);
  commands.add("preferences_save", preferences_save, lib::arg<AppPreferences>("preferences"), lib::app_handle,
               state<db::DbRepo>, state<app_session::AppSessionState>, state<secrets::ProviderCredentials>);
  commands.add("set_ai_engines", set_ai_engines, lib::optional_arg<TranscriptionEngine>("transcriptionEngine"),
               lib::optional_arg<ProviderId>("answerProvider"),
               lib::optional_arg<LocalWhisperModel>("localWhisperModel"), lib::app_handle, state<db::DbRepo>,
               state<app_session::AppSessionState>, state<secrets::ProviderCredentials>);
}

}  // namespace parlune::preferences
