// The error of every repository operation: a database library failure, a refusal
// with a user-facing text, a failed blocking task, or a poisoned connection lock.
#pragma once

#include <string>

namespace parlune::db {

struct DbError {
  enum class Kind { Sqlite, NotFound, Join, LockPoisoned };

  Kind kind;
  std::string text{};   // library message (Sqlite), refusal text (NotFound), task failure (Join)
  int sqlite_code = 0;  // the library's result code, for Sqlite

  static DbError sqlite(int code, std::string message);
  static DbError not_found(std::string text);
  static DbError join(std::string text);
  static DbError lock_poisoned();

  bool operator==(const DbError&) const = default;
};

// What a library failure means to a save: the disk is full, the file cannot be
// written (the data is open for reading only), or it is damaged.
enum class SaveFault { other, diskFull, readOnly, damaged };
SaveFault save_fault(const DbError& error);

// "sqlite error: …", "not found: …", "blocking task failed: …", "database lock poisoned".
std::string display(const DbError& error);

}  // namespace parlune::db
