// With a write-ahead log, `secure_delete` clears the database file only: the
// deleted text stays in the log's older frames until a checkpoint empties it.
#pragma once

#include "base/result.h"
#include "db/db_error.h"
#include "db/sqlite/connection.h"

namespace parlune::db {

// Moves the log into the database and empties it; a checkpoint that cannot
// finish (a reader holds the log) is logged at WARN and changes nothing else.
void empty_write_ahead_log(Connection& c);

// Passes a delete's outcome through, emptying the log when it removed rows.
Result<int, DbError> clear_log_after_delete(Connection& c, Result<int, DbError> deleted);

}  // namespace parlune::db
