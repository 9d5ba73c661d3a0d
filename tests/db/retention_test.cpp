/*
 * Runs the age-based purge of sessions and the full wipe against a temporary database and checks
 * by row counts what is left. Rows go in through the seed helpers and raw SQL, the tested call
 * works through db.repo(), and the counts are read afterwards. Two tests also measure the "-wal"
 * file beside the database, because in WAL mode deleted content can stay in that log until a
 * checkpoint truncates it. The last test makes a wipe fail in the middle and expects the earlier
 * rows to be there still.
 */
#include "db/retention.h"

#include <gtest/gtest.h>

#include "db/settings.h"
#include "support/db_seed.h"
#include "support/temp_database.h"

namespace parlune::db {
namespace {

using test::TempDatabase;

// Times are in milliseconds: 24 * 60 * 60 * 1000 = 86,400,000.
constexpr std::int64_t kDay = 86'400'000;

TEST(Retention, PurgeCutsStrictlyBeforeTheCutoffByEndOrElseStart) {
  TempDatabase db;
  test::seed_profile(db, "p");
  const std::int64_t now = 100 * kDay;
  // With now at day 100 the cutoff is day 70, so a start 31 days ago is day 69 and falls before
  // it.
  const std::int64_t cutoff = now - 30 * kDay;
  struct Case {
    const char* id;
    std::int64_t started_at;
    std::optional<std::int64_t> ended_at;
    bool purged;
  };
  // The end time decides when there is one, otherwise the start does, and a time equal to the
  // cutoff is kept. The last case began on day 65 but ended 1 ms after the cutoff, so its early
  // start must not get it purged.
  const Case cases[] = {
      {"ended-one-ms-too-early", cutoff - 1000, cutoff - 1, true},
      {"ended-exactly-at-cutoff", cutoff - 1000, cutoff, false},
      {"open-started-31-days-ago", now - 31 * kDay, std::nullopt, true},
      {"open-started-at-cutoff", cutoff, std::nullopt, false},
      {"started-early-ended-late", cutoff - 5 * kDay, cutoff + 1, false},
  };
  for (const Case& c : cases) {
    test::seed_session(db, c.id, "p", c.started_at);
    if (c.ended_at) {
      db.exec("UPDATE sessions SET ended_at = " + std::to_string(*c.ended_at) + " WHERE id = '" + c.id + "'");
    }
    // Ten messages per session make a partial delete visible: a purged session must show 0 and a
    // kept one the full 10.
    for (std::uint32_t turn = 0; turn < 10; ++turn) test::seed_message(db, c.id, turn, "interviewer", "x");
  }

  EXPECT_EQ(*purge_expired_sessions(db.repo(), cutoff), 2u);
  for (const Case& c : cases) {
    const auto remaining = db.scalar(std::string("SELECT COUNT(*) FROM messages WHERE session_id = '") + c.id + "'");
    EXPECT_EQ(remaining, c.purged ? 0 : 10) << c.id;
  }
  // The same cutoff again finds nothing, so the returned number counts what this call deleted, not
  // what is expired in total.
  EXPECT_EQ(*purge_expired_sessions(db.repo(), cutoff), 0u);
}

TEST(Retention, PurgeTruncatesTheLogOnlyWhenItDeletedSomething) {
  TempDatabase db;
  test::seed_profile(db, "p");
  test::seed_session(db, "old", "p", 10);
  // file_size throws when the file is missing, so the log has to exist even after it was cut to
  // zero bytes.
  auto log_size = [&] { return std::filesystem::file_size(db.path().string() + "-wal"); };

  // Writes a large value so that the log has content before the first purge.
  ASSERT_TRUE(set_setting(db.repo(), "k", std::string(4096, 'x')));
  EXPECT_EQ(*purge_expired_sessions(db.repo(), 5), 0u);
  EXPECT_GT(log_size(), 0u);
  // The session started at 10, so cutoff 5 leaves it and cutoff 11 removes it. The purge that
  // deleted a row must also empty the log.
  EXPECT_EQ(*purge_expired_sessions(db.repo(), 11), 1u);
  EXPECT_EQ(log_size(), 0u);
}

TEST(Retention, WipeEmptiesEveryTable) {
  TempDatabase db;
  test::seed_profile(db, "p");
  test::seed_session(db, "s", "p");
  const auto message = std::to_string(test::seed_message(db, "s", 1, "interviewer", "x"));
  // Parents come before the rows that refer to them, as foreign keys are checked on insert. The
  // rows 'shared', 'anon' and 'q2' have no profile, so deleting the profiles would not reach them
  // by cascade and the wipe has to clear their tables itself.
  db.exec(R"sql(
    INSERT INTO interrupted_sessions VALUES ('s');
    INSERT INTO companies VALUES ('c', '{}', 1, 1);
    INSERT INTO teleprompter_scripts (id, profile_id, title, content, created_at, updated_at) VALUES ('t', 'p', 'T', 'x', 1, 1);
    INSERT INTO interview_plans (id, profile_id, company_id, payload, created_at, updated_at) VALUES ('plan', 'p', 'c', '{}', 1, 1);
    INSERT INTO interview_reminders VALUES ('plan', 15, 1, NULL);
    INSERT INTO knowledge_documents VALUES ('k', 'p', 'K', '"sop"', 'x', 1);
    INSERT INTO session_context (session_id, mode, company_id, assistant_json) VALUES ('s', '"meeting"', 'c', '{}');
    INSERT INTO meeting_items VALUES ('i', 's', 'Action:x', '{}');
    INSERT INTO session_presets VALUES ('owned', 'p', '{}'), ('shared', NULL, '{}');
    INSERT INTO profile_reviews (id, session_id, profile_id, payload) VALUES ('r', 's', 'p', '{}');
    INSERT INTO practice_runs VALUES ('run', 'p', 'plan', 1, '{}'), ('anon', NULL, NULL, 1, '{}');
    INSERT INTO practice_questions_local VALUES ('q1', 'p', 'en', 'Why?'), ('q2', NULL, 'id', 'Kenapa?');
    INSERT INTO job_analyses VALUES ('local', 'plan', 'p', '{}');
    INSERT INTO settings VALUES ('app_preferences', '{}');
  )sql");
  db.exec("INSERT INTO message_bookmarks VALUES (" + message + "); INSERT INTO transcript_corrections VALUES (" +
          message + ", 'y', 1, 1); INSERT INTO answer_sources VALUES (" + message + ", '[]');");

  ASSERT_TRUE(wipe_all_data(db.repo()));
  auto c = db.side_connection();
  // The names come from the schema itself, without SQLite's own tables. A new table changes the
  // count below, which is the sign to give it a row above and to include it in the wipe.
  auto tables = *c.query_all("SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%'",
                             [](Row& row) { return row.text(0); });
  ASSERT_EQ(tables.size(), 20u);
  for (const auto& table : tables) EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM " + table), 0) << table;
  EXPECT_EQ(*get_setting(db.repo(), "app_preferences"), std::nullopt);
  EXPECT_EQ(std::filesystem::file_size(db.path().string() + "-wal"), 0u);
}

TEST(Retention, AWipeThatFailsPartWayDeletesNothing) {
  TempDatabase db;
  test::seed_profile(db, "p");
  // The trigger fires per deleted row, so settings needs the row 'k' for the wipe to fail there.
  db.exec(
      "INSERT INTO companies VALUES ('c', '{}', 1, 1); INSERT INTO settings VALUES ('k', 'v');"
      "CREATE TRIGGER refuse_settings_delete BEFORE DELETE ON settings BEGIN SELECT RAISE(ABORT, 'kept'); END;");
  auto wiped = wipe_all_data(db.repo());
  ASSERT_FALSE(wiped);
  EXPECT_EQ(wiped.error().kind, DbError::Kind::Sqlite);
  // Both rows must survive wherever settings comes in the order of deletion, which holds when the
  // whole wipe is one transaction.
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM profiles"), 1);
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM companies"), 1);
}

}  // namespace
}  // namespace parlune::db
