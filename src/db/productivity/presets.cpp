/*
 * Lists, saves and deletes session presets and writes the two settings that applying a preset
 * sets. Presets arrive in save_preset as ready JSON, stored as given, and are parsed only when
 * list_presets reads them back. Saving checks the owner and the limit before its single upsert,
 * while the settings pair needs a transaction because it takes two writes.
 */
#include "db/productivity/presets.h"

#include "assistant/assistant_config_record.h"
#include "preferences/app_preferences_record.h"

#include "db/db_texts.h"
#include "db/deleted_content.h"
#include "db/settings.h"
#include "db/sqlite/transaction.h"
#include "db/stored_json.h"

namespace parlune::db {

namespace {

constexpr std::string_view kListPresets = "SELECT payload FROM session_presets ORDER BY rowid DESC";
constexpr std::string_view kPresetOwner = "SELECT profile_id FROM session_presets WHERE id=?1";
constexpr std::string_view kCountPresets = "SELECT COUNT(*) FROM session_presets";
// An update replaces the payload only. The row keeps its rowid, by which the list is sorted, and
// its profile_id.
constexpr std::string_view kUpsertPreset =
    "INSERT INTO session_presets(id,profile_id,payload) VALUES(?1,?2,?3) "
    "ON CONFLICT(id) DO UPDATE SET payload=excluded.payload";
constexpr std::string_view kDeletePreset = "DELETE FROM session_presets WHERE id=?1";

}  // namespace

Result<std::vector<presets::SessionPreset>, DbError> list_presets(const DbRepo& db) {
  return db.run([](Connection& c) {
    return c.query_all(kListPresets, [](Row& row) { return from_stored_json<presets::SessionPreset>(row.text(0)); });
  });
}

Result<void, DbError> save_preset(const DbRepo& db, std::string id, std::optional<std::string> profile_id,
                                  std::string payload) {
  return db.run([id = std::move(id), profile_id = std::move(profile_id),
                 payload = std::move(payload)](Connection& c) -> Result<void, DbError> {
    // The result nests two optionals: the outer one is empty when no such preset is stored, the
    // inner one when the stored preset has no profile.
    auto owner = c.query_first(
        kPresetOwner, [](Row& row) { return row.optional_text(0); }, id);
    if (!owner) return unexpected(std::move(owner.error()));
    const bool is_new = !owner->has_value();
    // A preset stored without a profile and now saved for profile "a" compares nullopt with "a"
    // and is refused; saved again without one, it passes.
    if (!is_new && **owner != profile_id) return unexpected(DbError::not_found(texts::kPresetOfAnotherProfile));
    auto count = c.query_integer(kCountPresets);
    if (!count) return unexpected(std::move(count.error()));
    // With 100 presets stored, an existing one can still be updated, but a new id is refused.
    if (is_new && *count >= kMaxPresets) return unexpected(DbError::not_found(texts::kPresetLimitReached));
    return c.execute(kUpsertPreset, id, profile_id, payload).map(ignore_count);
  });
}

Result<void, DbError> delete_preset(const DbRepo& db, std::string id) {
  return db.run([id = std::move(id)](Connection& c) -> Result<void, DbError> {
    return clear_log_after_delete(c, c.execute(kDeletePreset, id)).map(ignore_count);
  });
}

Result<void, DbError> apply_preset_settings(const DbRepo& db, std::string assistant_json,
                                            std::string preferences_json) {
  return db.run(
      [assistant_json = std::move(assistant_json), preferences_json = std::move(preferences_json)](Connection& c) {
        return in_transaction(c, [&](Connection& t) -> Result<void, DbError> {
          // An error here returns before the second write and makes the transaction's body fail.
          if (auto set = set_setting(t, assistant::kAssistantConfigKey, assistant_json); !set) return set;
          return set_setting(t, preferences::kAppPreferencesKey, preferences_json);
        });
      });
}

}  // namespace parlune::db
