// The key-value store of the program's configuration (table `settings`); each
// key's owner defines the form of its text.
#pragma once

#include <optional>
#include <string>

#include "db/db_error.h"
#include "db/repo.h"
#include "lib/result.h"

namespace parlune::db {

Result<std::optional<std::string>, DbError> get_setting(const DbRepo& db, std::string key);

// Creates or replaces the key's value.
Result<void, DbError> set_setting(const DbRepo& db, std::string key, std::string value);

}  // namespace parlune::db
