/*
 * Reads and upserts single settings by key. The forms that take the repo move their strings into
 * the closure given to run, so the closure owns them; the writing one ends in the overload on a
 * connection, which leaves one upsert for both paths.
 */
#include "db/settings.h"

namespace parlune::db {

namespace {
constexpr std::string_view kSelectSetting = "SELECT value FROM settings WHERE key = ?1";
constexpr std::string_view kUpsertSetting =
    "INSERT INTO settings (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
}  // namespace

Result<std::optional<std::string>, DbError> get_setting(const DbRepo& db, std::string key) {
  return db.run([key = std::move(key)](Connection& c) -> Result<std::optional<std::string>, DbError> {
    // A missing key gives an empty optional, but a stored NULL is an error, since text accepts
    // TEXT only.
    return c.query_first(
        kSelectSetting, [](Row& row) { return row.text(0); }, key);
  });
}

Result<void, DbError> set_setting(const DbRepo& db, std::string key, std::string value) {
  return db.run([key = std::move(key), value = std::move(value)](Connection& c) { return set_setting(c, key, value); });
}

Result<void, DbError> set_setting(Connection& connection, std::string_view key, std::string_view value) {
  return connection.execute(kUpsertSetting, key, value).map(ignore_count);
}

}  // namespace parlune::db
