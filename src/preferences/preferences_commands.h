// preferences_get, preferences_save and set_ai_engines, each save under the
// settings lock so that two saves never interleave.
#pragma once

#include <optional>

#include "app_session/app_session_state.h"
#include "base/result.h"
#include "db/repo.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "lib/command_registry.h"
#include "preferences/app_preferences_record.h"
#include "secrets/provider_credentials.h"

namespace parlune::preferences {

Result<void, lib::AppError> preferences_save(AppPreferences preferences, lib::AppHandle& app, const db::DbRepo& db,
                                             app_session::AppSessionState& sessions,
                                             const secrets::ProviderCredentials& credentials);

// Replaces the engine choices that are given and saves the result; with none
// given the stored preferences are saved again, every check included.
Result<AppPreferences, lib::AppError> set_ai_engines(std::optional<TranscriptionEngine> transcription_engine,
                                                     std::optional<ProviderId> answer_provider,
                                                     std::optional<LocalWhisperModel> local_whisper_model,
                                                     lib::AppHandle& app, const db::DbRepo& db,
                                                     app_session::AppSessionState& sessions,
                                                     const secrets::ProviderCredentials& credentials);

void register_preferences_commands(lib::CommandRegistry& commands);

}  // namespace parlune::preferences
