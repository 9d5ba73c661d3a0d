// The schema of mirtoai.db, applied at every open (every statement is IF NOT
// EXISTS / IF EXISTS, there is no version), and the repair of sessions a crash left open.
#pragma once

#include "base/result.h"
#include "db/db_error.h"
#include "db/sqlite/connection.h"

namespace parlune::db {

// Applies the eleven batches in order, then marks and closes the sessions without an end in one transaction.
Result<void, DbError> migrate_database(Connection& connection);

}  // namespace parlune::db
