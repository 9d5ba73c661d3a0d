/*
 * Opens the database file read-write, applies the schema and the session repair, and only then
 * wraps the connection in a DbRepo; a DbError from either step is returned as a SqliteError.
 */
#include "db/repo.h"

#include "db/schema.h"

namespace parlune::db {

std::string display(const SqliteError& error) { return error.message; }

Result<DbRepo, SqliteError> open_database(const std::filesystem::path& path) {
  auto as_library_error = [](DbError error) { return SqliteError{error.sqlite_code, std::move(error.text)}; };
  auto connection = Connection::open(path, Connection::Access::ReadWrite);
  if (!connection) return unexpected(as_library_error(std::move(connection.error())));
  if (auto migrated = migrate_database(*connection); !migrated) {
    return unexpected(as_library_error(std::move(migrated.error())));
  }
  return DbRepo(std::move(*connection));
}

}  // namespace parlune::db
