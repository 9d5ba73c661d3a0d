// Bulk removal of stored data: the retention purge run at every session start,
// and the wipe of all user data. Both truncate the write-ahead log afterwards.
#pragma once

#include <cstdint>

#include "base/result.h"
#include "db/db_error.h"
#include "db/repo.h"

namespace parlune::db {

// Deletes the sessions whose end (or, without one, start) lies strictly before
// `cutoff`, with everything stored for them; gives how many sessions went.
Result<std::uint64_t, DbError> purge_expired_sessions(const DbRepo& db, std::int64_t cutoff);

// Empties every table in one transaction; on failure nothing is deleted.
Result<void, DbError> wipe_all_data(const DbRepo& db);

}  // namespace parlune::db
