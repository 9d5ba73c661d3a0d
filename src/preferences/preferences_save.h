// The one way the preferences are saved. While a session runs only the three
// engine choices may change, and a new engine must be usable at once (its key
// stored, the local model downloaded); with no session anything valid is stored.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app_session/app_session_state.h"
#include "base/result.h"
#include "db/repo.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "preferences/app_preferences_record.h"
#include "secrets/provider_credentials.h"

namespace parlune::preferences {

inline constexpr std::string_view kAppPreferencesEvent = "app-preferences";

// Stores a record's text; the settings key unless the caller writes it with
// more in one transaction.
using PreferencesStore = std::function<Result<void, lib::AppError>(const std::string& text)>;

// The writer under every save: checks the record, stores it and tells every
// page with the app-preferences event. Callers hold active_session_id (a
// session start, a preset apply, or the save below).
Result<void, lib::AppError> write_app_preferences(const AppPreferences& preferences, const db::DbRepo& db,
                                                  lib::AppHandle& app, const PreferencesStore& store = {});

// Callers hold preferences_lock; this holds active_session_id to its end. Once
// the new text is stored the save succeeds: the hand-over to the session and
// the events are best effort. The running session learns only whether an
// answer engine is usable.
Result<void, lib::AppError> save_app_preferences(const AppPreferences& preferences, const db::DbRepo& db,
                                                 app_session::AppSessionState& sessions, lib::AppHandle& app,
                                                 const secrets::ProviderCredentials& credentials);

}  // namespace parlune::preferences
