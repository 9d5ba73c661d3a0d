// The application preferences, one compact JSON text under the settings key
// app_preferences; the defaults of the record until the first save.
#pragma once

#include <string_view>

#include "base/result.h"
#include "db/repo.h"
#include "lib/app_error.h"
#include "preferences/app_preferences_record.h"

namespace parlune::preferences {

// The stored preferences as read; PreferencesInvalid when they no longer read.
// Nothing is written.
Result<AppPreferences, lib::AppError> load_app_preferences(const db::DbRepo& db);

// True when any of the eleven fields differs (an absent device differs from a present one).
bool preferences_differ(const AppPreferences& a, const AppPreferences& b);

}  // namespace parlune::preferences
