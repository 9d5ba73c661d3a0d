// The key-value store of the program's configuration (table `settings`); each
// key's owner defines the form of its text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"
#include "db/db_error.h"
#include "db/repo.h"
#include "db/settings_store.h"

namespace parlune::db {

Result<std::optional<std::string>, DbError> get_setting(const DbRepo& db, std::string key);

// Creates or replaces the key's value.
Result<void, DbError> set_setting(const DbRepo& db, std::string key, std::string value);
// The same inside work that already holds the connection (a transaction, say).
Result<void, DbError> set_setting(Connection& connection, std::string_view key, std::string_view value);

// The settings table as the SettingsStore of the features that keep one value under a key.
class DbSettingsStore {
 public:
  explicit DbSettingsStore(DbRepo db) : db_(std::move(db)) {}

  Result<std::optional<std::string>, DbError> get_setting(std::string_view key) const {
    return db::get_setting(db_, std::string(key));
  }
  Result<void, DbError> set_setting(std::string_view key, std::string_view value) const {
    return db::set_setting(db_, std::string(key), std::string(value));
  }

 private:
  DbRepo db_;
};
static_assert(SettingsStore<DbSettingsStore>);

}  // namespace parlune::db
