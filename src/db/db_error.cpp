#include "db/db_error.h"

#include <utility>

namespace parlune::db {

DbError DbError::sqlite(int code, std::string message) { return DbError{Kind::Sqlite, std::move(message), code}; }
DbError DbError::not_found(std::string text) { return DbError{Kind::NotFound, std::move(text)}; }
DbError DbError::join(std::string text) { return DbError{Kind::Join, std::move(text)}; }
DbError DbError::lock_poisoned() { return DbError{Kind::LockPoisoned, {}}; }

std::string display(const DbError& error) {
  switch (error.kind) {
    case DbError::Kind::Sqlite: return "sqlite error: " + error.text;
    case DbError::Kind::NotFound: return "not found: " + error.text;
    case DbError::Kind::Join: return "blocking task failed: " + error.text;
    case DbError::Kind::LockPoisoned: return "database lock poisoned";
  }
  return {};
}

}  // namespace parlune::db
