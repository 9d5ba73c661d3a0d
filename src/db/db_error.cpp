/*
 * Builds the database layer's errors by kind and reads them back two ways: save_fault gives a
 * coarse cause, display a message. save_fault checks the kind before the code, because only the
 * Sqlite kind is built with a result code.
 */
#include "db/db_error.h"

#include <utility>

#include <sqlite3.h>

namespace parlune::db {

DbError DbError::sqlite(int code, std::string message) { return DbError{Kind::Sqlite, std::move(message), code}; }
DbError DbError::not_found(std::string text) { return DbError{Kind::NotFound, std::move(text)}; }
DbError DbError::join(std::string text) { return DbError{Kind::Join, std::move(text)}; }
DbError DbError::lock_poisoned() { return DbError{Kind::LockPoisoned, {}}; }

SaveFault save_fault(const DbError& error) {
  if (error.kind != DbError::Kind::Sqlite) return SaveFault::other;
  // The low byte of an extended code is its primary code: SQLITE_READONLY_DBMOVED, 1032, gives 8,
  // SQLITE_READONLY.
  switch (error.sqlite_code & 0xff) {
    case SQLITE_FULL: return SaveFault::diskFull;
    case SQLITE_READONLY: return SaveFault::readOnly;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return SaveFault::damaged;
    default: return SaveFault::other;
  }
}

std::string display(const DbError& error) {
  switch (error.kind) {
    case DbError::Kind::Sqlite: return "sqlite error: " + error.text;
    case DbError::Kind::NotFound: return "not found: " + error.text;
    case DbError::Kind::Join: return "blocking task failed: " + error.text;
    case DbError::Kind::LockPoisoned: return "database lock poisoned";
  }
  // Reached only by a kind no case names.
  return {};
}

}  // namespace parlune::db
