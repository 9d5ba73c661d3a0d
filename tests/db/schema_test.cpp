#include "db/schema.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/database_location.h"
#include "db/sessions.h"
#include "support/temp_database.h"

namespace parlune::db {
namespace {

using test::TempDatabase;
using test::TempFolder;

// Returns the first column of all rows. A failed query is recorded as a test failure with the
// library's message and gives an empty list, so the caller carries on. The message is built only
// on failure, when there is an error to read.
std::vector<std::string> strings(Connection& c, std::string_view sql) {
  auto rows = c.query_all(sql, [](Row& row) { return row.text(0); });
  EXPECT_TRUE(rows) << display(rows.error());
  return rows ? *rows : std::vector<std::string>{};
}

// Sorting by type and name makes two dumps comparable as plain strings. The indexes SQLite creates
// by itself have a NULL sql, and joining NULL with || would turn the whole line into NULL, hence
// the COALESCE.
std::string schema_dump(const TempDatabase& db) {
  auto c = db.side_connection();
  std::string dump;
  for (const auto& line : strings(c,
                                  "SELECT type || ' ' || name || ': ' || COALESCE(sql, '') FROM sqlite_schema "
                                  "ORDER BY type, name")) {
    dump += line + "\n";
  }
  return dump;
}

TEST(Schema, FreshFileHasEveryTableIndexAndTheTrigger) {
  TempFolder folder;
  // SQLite creates a missing file but not missing folders, so the nested path is prepared before
  // the open.
  auto path = prepare_database_path(folder.path() / "roaming" / kAppIdentifier);
  ASSERT_TRUE(path) << path.error();
  ASSERT_TRUE(open_database(*path));
  ASSERT_TRUE(std::filesystem::exists(*path));

  // Reads the layout back from the file through a separate read-only connection, which cannot add
  // anything that the open left out.
  auto c = *Connection::open(*path, Connection::Access::ReadOnly);
  const std::set<std::string> tables = {"answer_sources",
                                        "companies",
                                        "interrupted_sessions",
                                        "interview_plans",
                                        "interview_reminders",
                                        "job_analyses",
                                        "knowledge_documents",
                                        "meeting_items",
                                        "message_bookmarks",
                                        "messages",
                                        "practice_questions_local",
                                        "practice_runs",
                                        "profile_reviews",
                                        "profiles",
                                        "session_context",
                                        "session_presets",
                                        "sessions",
                                        "settings",
                                        "teleprompter_scripts",
                                        "transcript_corrections"};
  const std::set<std::string> indexes = {
      "idx_messages_session",     "idx_scripts_profile",         "idx_one_selected_script",
      "idx_interview_profile",    "idx_knowledge_profile",       "idx_meeting_items_session",
      "profile_reviews_session",  "idx_practice_recent",         "idx_practice_profile_recent",
      "idx_practice_plan_recent", "idx_sessions_profile_recent", "idx_sessions_recent",
      "idx_meeting_open_recent",  "idx_meeting_open_session",    "idx_job_analysis_profile"};
  // The name filter drops the sqlite_autoindex entries that SQLite makes for PRIMARY KEY and
  // UNIQUE constraints. Comparing whole sets means that an unexpected object fails the test just
  // as a missing one does.
  auto names = [&](std::string_view type) {
    auto list = strings(c, std::string("SELECT name FROM sqlite_schema WHERE type = '") + std::string(type) +
                               "' AND name NOT LIKE 'sqlite_%'");
    return std::set<std::string>(list.begin(), list.end());
  };
  EXPECT_EQ(names("table"), tables);
  EXPECT_EQ(names("index"), indexes);
  EXPECT_EQ(names("trigger"), std::set<std::string>{"job_analysis_plan_profile_changed"});
}

// CASCADE marks rows that go with their parent, SET NULL marks rows that outlive it. Deleting a
// company, for example, keeps the interview plan and clears its company_id, while deleting the
// profile removes the plan.
TEST(Schema, ForeignKeysCarryTheirDeleteActions) {
  TempDatabase db;
  auto c = db.side_connection();
  // table.column -> referenced table and delete action
  const std::map<std::string, std::string> expected = {
      {"answer_sources.message_id", "messages CASCADE"},
      {"interrupted_sessions.session_id", "sessions CASCADE"},
      {"interview_plans.company_id", "companies SET NULL"},
      {"interview_plans.introduction_script_id", "teleprompter_scripts SET NULL"},
      {"interview_plans.profile_id", "profiles CASCADE"},
      {"interview_reminders.plan_id", "interview_plans CASCADE"},
      {"job_analyses.plan_id", "interview_plans CASCADE"},
      {"job_analyses.profile_id", "profiles CASCADE"},
      {"knowledge_documents.profile_id", "profiles CASCADE"},
      {"meeting_items.session_id", "sessions CASCADE"},
      {"message_bookmarks.message_id", "messages CASCADE"},
      {"messages.session_id", "sessions CASCADE"},
      {"practice_questions_local.profile_id", "profiles CASCADE"},
      {"practice_runs.plan_id", "interview_plans SET NULL"},
      {"practice_runs.profile_id", "profiles CASCADE"},
      {"profile_reviews.profile_id", "profiles CASCADE"},
      {"profile_reviews.session_id", "sessions CASCADE"},
      {"session_context.company_id", "companies SET NULL"},
      {"session_context.session_id", "sessions CASCADE"},
      {"session_presets.profile_id", "profiles CASCADE"},
      {"sessions.profile_id", "profiles CASCADE"},
      {"teleprompter_scripts.profile_id", "profiles CASCADE"},
      {"transcript_corrections.message_id", "messages CASCADE"},
  };
  std::map<std::string, std::string> actual;
  for (const auto& line : strings(c,
                                  "SELECT t.name || '.' || f.\"from\" || '|' || f.\"table\" || ' ' || f.on_delete "
                                  "FROM sqlite_schema t, pragma_foreign_key_list(t.name) f WHERE t.type = 'table'")) {
    const auto bar = line.find('|');
    actual[line.substr(0, bar)] = line.substr(bar + 1);
  }
  EXPECT_EQ(actual, expected);
}

TEST(Schema, IndexesHaveTheirColumnsOrderAndConditions) {
  TempDatabase db;
  auto c = db.side_connection();
  // key columns (an expression shows as <expr>), DESC marks, UNIQUE and partial flags
  const std::map<std::string, std::string> expected = {
      {"idx_interview_profile", "profile_id"},
      {"idx_job_analysis_profile", "profile_id"},
      {"idx_knowledge_profile", "profile_id"},
      {"idx_meeting_items_session", "session_id"},
      {"idx_meeting_open_recent", "<expr> DESC,id partial"},
      {"idx_meeting_open_session", "session_id partial"},
      {"idx_messages_session", "session_id,id"},
      {"idx_one_selected_script", "profile_id unique partial"},
      {"idx_practice_plan_recent", "plan_id,started_at DESC,id"},
      {"idx_practice_profile_recent", "profile_id,started_at DESC,id"},
      {"idx_practice_recent", "started_at DESC,id"},
      {"idx_scripts_profile", "profile_id,updated_at DESC"},
      {"idx_sessions_profile_recent", "profile_id,started_at DESC,id"},
      {"idx_sessions_recent", "started_at DESC,id"},
      {"profile_reviews_session", "session_id,status"},
  };
  std::map<std::string, std::string> actual;
  for (const auto& name :
       strings(c, "SELECT name FROM sqlite_schema WHERE type = 'index' AND name NOT LIKE 'sqlite_%'")) {
    // Builds one line of text per index. The inner query lists the columns in index order; key = 1
    // leaves out the extra columns, such as the rowid, that index_xinfo also reports, and an
    // expression has no name, so it shows as <expr>. The outer query finds the index in its
    // table's index list, which holds the unique and partial flags. For idx_one_selected_script
    // this gives "profile_id unique partial".
    auto described = c.query_first(
        "SELECT (SELECT group_concat(COALESCE(x.name, '<expr>') || CASE WHEN x.desc THEN ' DESC' ELSE '' END, ',') "
        "FROM (SELECT * FROM pragma_index_xinfo(?1) WHERE key = 1 ORDER BY seqno) x) "
        "|| CASE WHEN l.\"unique\" THEN ' unique' ELSE '' END || CASE WHEN l.partial THEN ' partial' ELSE '' END "
        "FROM sqlite_schema s, pragma_index_list(s.tbl_name) l WHERE s.name = ?1 AND l.name = ?1",
        [](Row& row) { return row.text(0); }, name);
    // The outer value tells whether the query ran, the inner one whether it found a row; both must
    // hold before the double dereference below.
    ASSERT_TRUE(described && *described) << name;
    actual[name] = **described;
  }
  EXPECT_EQ(actual, expected);

  // The map above shows that an index is partial but not its condition, so the condition is
  // checked in the stored SQL. SQLite keeps that text as written, with line break and spaces, so
  // even reformatting the CREATE INDEX statement fails this test. The terms matter to queries too:
  // SQLite uses a partial index only where the query's own conditions imply them.
  const auto open_action_sql = strings(c, "SELECT sql FROM sqlite_schema WHERE name LIKE 'idx_meeting_open_%'");
  ASSERT_EQ(open_action_sql.size(), 2u);
  for (const auto& sql : open_action_sql) {
    EXPECT_NE(sql.find("WHERE json_extract(payload,'$.kind')='action'\n    AND json_extract(payload,'$.done')=0 AND "
                       "json_extract(payload,'$.reviewed')=1"),
              std::string::npos)
        << sql;
  }
}

TEST(Schema, ConnectionRunsWithItsPragmas) {
  TempDatabase db;
  // Asks the repository's own connection, not a side connection: foreign_keys and synchronous are
  // settings of a connection and are not stored in the file, so another connection could answer
  // differently.
  auto pragmas = db.repo().run([](Connection& c) {
    return c.query_first(
        "SELECT (SELECT foreign_keys FROM pragma_foreign_keys) || ' ' || (SELECT journal_mode FROM pragma_journal_mode)"
        " || ' ' || (SELECT synchronous FROM pragma_synchronous) || ' ' || (SELECT secure_delete FROM "
        "pragma_secure_delete)",
        [](Row& row) { return row.text(0); });
  });
  ASSERT_TRUE(pragmas && *pragmas);
  EXPECT_EQ(**pragmas, "1 wal 1 1");  // synchronous 1 is NORMAL
}

TEST(Schema, SecondOpenChangesNothingAndDropsTheLegacyIndexes) {
  TempDatabase db;
  db.exec(R"sql(
    INSERT INTO profiles (id, name, job_title, created_at, updated_at) VALUES ('p', 'Ana', 'Dev', 1, 1);
    INSERT INTO sessions (id, profile_id, title, started_at) VALUES ('s', 'p', 'T', 1000);
  )sql");
  // Taken before the repeated opens. The repair changes rows but not the schema, so the dumps must
  // match.
  const auto before = schema_dump(db);
  ASSERT_TRUE(open_database(db.path()));  // repairs 's'
  ASSERT_TRUE(open_database(db.path()));
  EXPECT_EQ(schema_dump(db), before);
  // Two opens leave one mark: the first gives the session an end time, so the second no longer
  // finds it open.
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM interrupted_sessions"), 1);

  // A fresh database does not have these two indexes, so they are made by hand to stand for an
  // older file. The idx_practice_profile_recent and idx_practice_plan_recent indexes start with
  // the same columns and can serve the same lookups.
  db.exec(
      "CREATE INDEX idx_practice_profile ON practice_runs(profile_id);"
      "CREATE INDEX idx_practice_plan ON practice_runs(plan_id);");
  ASSERT_TRUE(open_database(db.path()));
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM sqlite_schema WHERE name IN ('idx_practice_profile','idx_practice_plan')"),
            0);
}

TEST(Schema, RepairClosesAndMarksTheSessionsACrashLeftOpen) {
  TempDatabase db;
  // As a crashed run leaves them: no ended_at; one session ended normally.
  db.exec(R"sql(
    INSERT INTO profiles (id, name, job_title, created_at, updated_at) VALUES ('p', 'Ana', 'Dev', 1, 1);
    INSERT INTO sessions (id, profile_id, title, started_at) VALUES ('with-messages', 'p', 'A', 10000);
    INSERT INTO sessions (id, profile_id, title, started_at) VALUES ('early-message', 'p', 'B', 20000);
    INSERT INTO sessions (id, profile_id, title, started_at) VALUES ('silent', 'p', 'C', 30000);
    INSERT INTO sessions (id, profile_id, title, started_at, ended_at) VALUES ('ended', 'p', 'D', 40000, 45000);
    INSERT INTO messages (session_id, turn_seq, role, content, created_at) VALUES
      ('with-messages', 1, 'interviewer', 'x', 11000), ('with-messages', 2, 'assistant', 'y', 15000),
      ('early-message', 1, 'candidate', 'z', 19000), ('ended', 1, 'candidate', 'w', 41000);
  )sql");
  // Opening the file again plays the next start of the program. The rows were added after
  // TempDatabase had set up the file, so this open is the one that repairs them.
  ASSERT_TRUE(open_database(db.path()));

  struct Case {
    const char* id;
    std::int64_t ended_at;
    bool interrupted;
  };
  // An open session ends at its latest message, but not before its own start. 'with-messages' gets
  // max(10000, 15000) = 15000, 'early-message' gets max(20000, 19000) = 20000, and 'silent' has no
  // message and ends where it started. 'ended' keeps its 45000 although its last message is from
  // 41000, and is not marked.
  for (const Case& expected : {Case{"with-messages", 15000, true}, Case{"early-message", 20000, true},
                               Case{"silent", 30000, true}, Case{"ended", 45000, false}}) {
    auto session = get_session(db.repo(), expected.id);
    ASSERT_TRUE(session && *session) << expected.id;
    EXPECT_EQ((*session)->endedAt, expected.ended_at) << expected.id;
    EXPECT_EQ((*session)->interrupted, expected.interrupted) << expected.id;
  }
}

TEST(Schema, ConstraintsAndTheTriggerHold) {
  TempDatabase db;
  db.exec(R"sql(
    INSERT INTO profiles (id, name, job_title, created_at, updated_at) VALUES ('p', 'Ana', 'Dev', 1, 1), ('q', 'Bo', 'QA', 1, 1);
    INSERT INTO sessions (id, profile_id, title, started_at) VALUES ('s', 'p', 'T', 1);
    INSERT INTO teleprompter_scripts (id, profile_id, title, content, selected, created_at, updated_at)
      VALUES ('a', 'p', 'A', 'x', 1, 1, 1), ('b', 'p', 'B', 'x', 0, 1, 1);
    INSERT INTO interview_plans (id, profile_id, payload, created_at, updated_at) VALUES ('plan', 'p', '{}', 1, 1);
    INSERT INTO job_analyses (owner, plan_id, profile_id, snapshot) VALUES ('local', 'plan', 'p', '{}');
  )sql");
  // Expects the statement to fail and looks for a part of the message, since SQLite adds details
  // after the constraint's name. A failed ASSERT leaves only this lambda, so the following checks
  // still run.
  auto rejects = [&](std::string_view sql, std::string_view message) {
    auto result = db.repo().run([sql](Connection& c) { return c.execute(sql); });
    ASSERT_FALSE(result) << sql;
    EXPECT_NE(result.error().text.find(message), std::string::npos) << result.error().text;
  };
  rejects("INSERT INTO messages (session_id, turn_seq, role, content, created_at) VALUES ('s', 1, 'narrator', 'x', 1)",
          "CHECK constraint failed");
  // The role 'vision' passes the CHECK that refused 'narrator', so the missing session is the one
  // thing left to refuse.
  rejects("INSERT INTO messages (session_id, turn_seq, role, content, created_at) VALUES ('nope', 1, 'vision', 'x', 1)",
          "FOREIGN KEY constraint failed");
  // Script 'a' is already selected for profile 'p', and idx_one_selected_script allows one such
  // row per profile.
  rejects("UPDATE teleprompter_scripts SET selected = 1 WHERE id = 'b'", "UNIQUE constraint failed");
  rejects("UPDATE teleprompter_scripts SET selected = 2 WHERE id = 'b'", "CHECK constraint failed");

  auto update_plan = [&](std::string_view sql) {
    ASSERT_TRUE(db.repo().run([sql](Connection& c) { return c.execute(sql); }));
  };
  // The update writes the value the plan already has. The trigger must not treat that as a change,
  // or saving a plan again would throw its analysis away.
  update_plan("UPDATE interview_plans SET profile_id = 'p' WHERE id = 'plan'");
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM job_analyses"), 1);
  // The analysis row carries its own profile_id, still 'p'. Keeping it after the plan moved to 'q'
  // would tie one profile's analysis to another profile's plan, so it has to go.
  update_plan("UPDATE interview_plans SET profile_id = 'q' WHERE id = 'plan'");
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM job_analyses"), 0);
}

TEST(Schema, AFileThatIsNoDatabaseFailsTheOpenWithTheLibrarysError) {
  TempFolder folder;
  const auto path = folder.path() / "mirtoai.db";
  { std::ofstream(path) << std::string(4096, 'x'); }
  // The block above closes the stream, so the bytes are written before the open. SQLite does not
  // look at the header until the first access to the file, so the error comes from a statement run
  // during open_database, which has to pass it on instead of returning a database.
  auto opened = open_database(path);
  ASSERT_FALSE(opened);
  EXPECT_EQ(display(opened.error()), "file is not a database");
}

}  // namespace
}  // namespace parlune::db
