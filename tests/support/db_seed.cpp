/*
 * Inserts rows with plain SQL and turns a database error into an exception, so a test stops at a
 * failed seed instead of going on without its data.
 */
#include "support/db_seed.h"

#include <stdexcept>

#include "db/db_error.h"

namespace parlune::test {

namespace {
template <class... Args>
void run(const TempDatabase& db, std::string_view sql, const Args&... args) {
  auto done = db.repo().run([&](db::Connection& c) { return c.execute(sql, args...); });
  if (!done) throw std::runtime_error("seed failed: " + display(done.error()));
}
}  // namespace

void seed_profile(const TempDatabase& db, const std::string& id, std::int64_t updated_at) {
  // The id also forms the name, and updated_at fills both time columns: id "p1" gives "Profile
  // p1".
  run(db,
      "INSERT INTO profiles (id, name, job_title, created_at, updated_at) VALUES (?1, 'Profile ' || ?1, 'Engineer', "
      "?2, ?2)",
      id, updated_at);
}

void seed_session(const TempDatabase& db, const std::string& id, const std::string& profile_id, std::int64_t started_at,
                  bool save_transcript) {
  // The id is bound to ?1 and used again as the title.
  run(db, "INSERT INTO sessions (id, profile_id, title, save_transcript, started_at) VALUES (?1, ?2, ?1, ?3, ?4)", id,
      profile_id, save_transcript, started_at);
}

std::int64_t seed_message(const TempDatabase& db, const std::string& session_id, std::uint32_t turn_seq,
                          const std::string& role, const std::string& content, std::int64_t created_at) {
  // The insert and last_insert_rowid() share one callback because the row id belongs to the
  // connection that did the insert.
  auto id = db.repo().run([&](db::Connection& c) -> Result<std::int64_t, db::DbError> {
    auto done = c.execute(
        "INSERT INTO messages (session_id, turn_seq, role, content, created_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5)",
        session_id, turn_seq, role, content, created_at);
    if (!done) return tl::unexpected(done.error());
    return c.last_insert_rowid();
  });
  if (!id) throw std::runtime_error("seed failed: " + display(id.error()));
  return *id;
}

}  // namespace parlune::test
