/*
 * Deletes stored data in bulk, either the sessions older than a cutoff or everything the user has
 * stored. The statements name only parent tables and leave dependent rows to the foreign key
 * cascades.
 */
#include "db/retention.h"

#include <array>
#include <string_view>

#include "db/deleted_content.h"
#include "db/sqlite/transaction.h"

namespace parlune::db {

namespace {

// With a cutoff of 500, a session that ended at 499 goes and one that ended at 500 stays; a NULL
// end falls back to started_at.
constexpr std::string_view kPurgeSessions = "DELETE FROM sessions WHERE COALESCE(ended_at, started_at) < ?1";

// Profiles first: their cascades empty every table that hangs on them; the rest
// removes what belongs to no profile.
constexpr std::array<std::string_view, 6> kWipeStatements = {
    "DELETE FROM profiles",        "DELETE FROM companies",     "DELETE FROM settings",
    "DELETE FROM session_presets", "DELETE FROM practice_runs", "DELETE FROM practice_questions_local",
};

}  // namespace

Result<std::uint64_t, DbError> purge_expired_sessions(const DbRepo& db, std::int64_t cutoff) {
  return db.run([cutoff](Connection& c) -> Result<std::uint64_t, DbError> {
    return clear_log_after_delete(c, c.execute(kPurgeSessions, cutoff)).map([](int deleted) {
      return static_cast<std::uint64_t>(deleted);
    });
  });
}

Result<void, DbError> wipe_all_data(const DbRepo& db) {
  return db.run([](Connection& c) -> Result<void, DbError> {
    auto wiped = in_transaction(c, [](Connection& t) -> Result<void, DbError> {
      for (std::string_view statement : kWipeStatements) {
        if (auto done = t.execute(statement); !done) return unexpected(std::move(done.error()));
      }
      return {};
    });
    // The log can be emptied only after the transaction has ended; a failed wipe skips this.
    if (wiped) empty_write_ahead_log(c);
    return wiped;
  });
}

}  // namespace parlune::db
