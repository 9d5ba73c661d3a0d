/*
 * Stores, lists, deletes and selects a profile's teleprompter scripts, with each statement tied to
 * the profile id so that another profile's row is left alone. Each function hands its work to
 * `db.run` as a closure that owns its arguments. Saving and deleting judge success by the row
 * count: zero rows becomes the not-found refusal. Selecting looks the script up first, then clears
 * and sets the flag inside one transaction.
 */
#include "db/teleprompter.h"

#include "db/db_texts.h"
#include "db/deleted_content.h"
#include "db/sqlite/transaction.h"

namespace parlune::db {

namespace {

// An id already held by another profile fails the final WHERE, so the conflict changes nothing and
// the count is 0. `created_at`, `profile_id` and `selected` are absent from the update, so saving
// an edited script keeps all three.
constexpr std::string_view kUpsertScript =
    "INSERT INTO teleprompter_scripts (id, profile_id, title, position, company, vacancy, content, created_at, "
    "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) "
    "ON CONFLICT(id) DO UPDATE SET title=excluded.title, position=excluded.position, company=excluded.company, "
    "vacancy=excluded.vacancy, content=excluded.content, updated_at=excluded.updated_at "
    "WHERE teleprompter_scripts.profile_id = excluded.profile_id";
// `read_script` reads these columns by position, 0 to 9, so the two must change together.
constexpr std::string_view kListScripts =
    "SELECT id, profile_id, title, position, company, vacancy, content, selected, created_at, updated_at "
    "FROM teleprompter_scripts WHERE profile_id = ?1 ORDER BY updated_at DESC, id";
constexpr std::string_view kDeleteScript = "DELETE FROM teleprompter_scripts WHERE profile_id=?1 AND id=?2";
constexpr std::string_view kScriptExists =
    "SELECT EXISTS(SELECT 1 FROM teleprompter_scripts WHERE profile_id=?1 AND id=?2)";
// Clearing must come first: the unique partial index refuses two selected scripts.
constexpr std::string_view kClearSelection =
    "UPDATE teleprompter_scripts SET selected=0 WHERE profile_id=?1 AND selected=1";
constexpr std::string_view kSetSelection = "UPDATE teleprompter_scripts SET selected=1 WHERE profile_id=?1 AND id=?2";

teleprompter::TeleprompterScript read_script(Row& row) {
  return teleprompter::TeleprompterScript{row.text(0), row.text(1), row.text(2),    row.text(3),  row.text(4),
                                          row.text(5), row.text(6), row.boolean(7), row.int64(8), row.int64(9)};
}

// A missing id and another profile's id get the same answer, so the caller can't tell them apart.
Result<void, DbError> refused() { return unexpected(DbError::not_found(texts::kScriptNotInProfile)); }

}  // namespace

Result<void, DbError> save_teleprompter_script(const DbRepo& db, teleprompter::TeleprompterScript script) {
  return db.run([s = std::move(script)](Connection& c) -> Result<void, DbError> {
    auto changed = c.execute(kUpsertScript, s.id, s.profileId, s.title, s.position, s.company, s.vacancy, s.content,
                             s.createdAt, s.updatedAt);
    if (!changed) return unexpected(std::move(changed.error()));
    if (*changed == 0) return refused();
    return {};
  });
}

Result<std::vector<teleprompter::TeleprompterScript>, DbError> list_teleprompter_scripts(const DbRepo& db,
                                                                                         std::string profile_id) {
  return db.run([profile_id = std::move(profile_id)](Connection& c) {
    return c.query_all(kListScripts, read_script, profile_id);
  });
}

Result<void, DbError> delete_teleprompter_script(const DbRepo& db, std::string profile_id, std::string id) {
  return db.run([profile_id = std::move(profile_id), id = std::move(id)](Connection& c) -> Result<void, DbError> {
    // The delete runs first, and its outcome passes through `clear_log_after_delete` before the
    // error and the count are read.
    auto deleted = clear_log_after_delete(c, c.execute(kDeleteScript, profile_id, id));
    if (!deleted) return unexpected(std::move(deleted.error()));
    if (*deleted == 0) return refused();
    return {};
  });
}

Result<void, DbError> select_teleprompter_script(const DbRepo& db, std::string profile_id, std::string id) {
  return db.run([profile_id = std::move(profile_id), id = std::move(id)](Connection& c) {
    return in_transaction(c, [&](Connection& t) -> Result<void, DbError> {
      // Checked before either write, since clearing first would drop the current selection for an
      // id the profile doesn't have.
      auto exists = t.query_integer(kScriptExists, profile_id, id);
      if (!exists) return unexpected(std::move(exists.error()));
      if (*exists == 0) return refused();
      if (auto cleared = t.execute(kClearSelection, profile_id); !cleared) {
        return unexpected(std::move(cleared.error()));
      }
      // Selecting the script that is already selected also works: its flag goes from 1 to 0 and
      // back to 1.
      if (auto set = t.execute(kSetSelection, profile_id, id); !set) return unexpected(std::move(set.error()));
      return {};
    });
  });
}

}  // namespace parlune::db
