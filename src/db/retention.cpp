#include "db/retention.h"

#include <array>
#include <string_view>

#include <spdlog/spdlog.h>

#include "db/sqlite/transaction.h"

namespace parlune::db {

namespace {

constexpr std::string_view kPurgeSessions = "DELETE FROM sessions WHERE COALESCE(ended_at, started_at) < ?1";
constexpr std::string_view kTruncateLog = "PRAGMA wal_checkpoint(TRUNCATE);";

// Profiles first: their cascades empty every table that hangs on them; the rest
// removes what belongs to no profile.
constexpr std::array<std::string_view, 6> kWipeStatements = {
    "DELETE FROM profiles",        "DELETE FROM companies",    "DELETE FROM settings",
    "DELETE FROM session_presets", "DELETE FROM practice_runs", "DELETE FROM practice_questions_local",
};

// The deleted rows are gone either way (secure_delete zeroes their pages); a
// checkpoint that cannot finish (another process reads the log) only leaves the
// log file long, which is worth a line in the log.
void truncate_log(Connection& c) {
  const auto busy = c.query_integer(kTruncateLog);
  if (!busy) {
    spdlog::warn("log checkpoint after the wipe failed: {}", display(busy.error()));
  } else if (*busy != 0) {
    spdlog::warn("log checkpoint after the wipe was busy; the log is truncated later");
  }
}

}  // namespace

Result<std::uint64_t, DbError> purge_expired_sessions(const DbRepo& db, std::int64_t cutoff) {
  return db.run([cutoff](Connection& c) -> Result<std::uint64_t, DbError> {
    auto deleted = c.execute(kPurgeSessions, cutoff);
    if (!deleted) return tl::unexpected(std::move(deleted.error()));
    if (*deleted > 0) truncate_log(c);
    return static_cast<std::uint64_t>(*deleted);
  });
}

Result<void, DbError> wipe_all_data(const DbRepo& db) {
  return db.run([](Connection& c) -> Result<void, DbError> {
    auto wiped = in_transaction(c, [](Connection& t) -> Result<void, DbError> {
      for (std::string_view statement : kWipeStatements) {
        if (auto done = t.execute(statement); !done) return tl::unexpected(std::move(done.error()));
      }
      return {};
    });
    if (!wiped) return wiped;
    truncate_log(c);
    return {};
  });
}

}  // namespace parlune::db
