/*
 * Three outcomes are kept apart: a storage error is passed on, an absent setting yields the
 * default record, and text that does not decode becomes PreferencesInvalid.
 */
#include "preferences/preferences_store.h"

#include "db/settings.h"
#include "lib/error_conversions.h"
#include "records/codec.h"

namespace parlune::preferences {

Result<AppPreferences, lib::AppError> load_app_preferences(const db::DbRepo& db) {
  auto stored = lib::map_storage_result(db::get_setting(db, std::string(kAppPreferencesKey)));
  if (!stored) return unexpected(std::move(stored.error()));
  // The read succeeded here; the inner optional is empty when nothing is stored.
  if (!*stored) return AppPreferences{};
  auto preferences = records::from_json_text<AppPreferences>(**stored);
  if (!preferences)
    return unexpected(lib::plain_error(lib::ErrorKind::PreferencesInvalid, "error.preferences_invalid"));
  return std::move(*preferences);
}

bool preferences_differ(const AppPreferences& a, const AppPreferences& b) { return !(a == b); }

}  // namespace parlune::preferences
