/*
 * Tests the handle through which database work runs: what remains after an exception or a failed
 * statement, how unreadable column values are reported, and how threads and a second process share
 * the database. Bodies passed to run receive the connection and return a result, and run turns an
 * escaping exception into an error. Checks after a failure read the tables directly, apart from
 * the handle under test. The last test starts a separate reader program and collects its output
 * through a pipe.
 */
#include "db/repo.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "db/sessions.h"
#include "db/settings.h"
#include "db/sqlite/transaction.h"
#include "support/db_seed.h"
#include "support/temp_database.h"

// POSIX leaves this declaration to the program. It has to stand outside the namespaces, or it
// would name a different variable.
extern char** environ;

namespace parlune::db {
namespace {

using test::TempDatabase;

TEST(RepoFrame, AFaultEscapingABodyPoisonsTheLockForEveryLaterOperation) {
  TempDatabase db;
  ASSERT_TRUE(set_setting(db.repo(), "k", "before"));

  auto failed = db.repo().run([](Connection& c) -> Result<void, DbError> {
    // Held in a named variable so that it lives until the throw. A temporary would end on this
    // line, and the insert below would then be committed by itself.
    auto transaction = Transaction::begin(c);
    (void)c.execute("INSERT INTO settings (key, value) VALUES ('inside', 'x')");
    throw std::runtime_error("unexpected fault");
  });
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), DbError::join("unexpected fault"));

  // Reads are refused as well as writes, since nothing is known about the state the fault left
  // behind.
  EXPECT_EQ(get_setting(db.repo(), "k").error(), DbError::lock_poisoned());
  EXPECT_EQ(set_setting(db.repo(), "k", "after").error(), DbError::lock_poisoned());
  // The transaction open at the fault was rolled back; nothing ran afterwards.
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM settings WHERE key = 'inside'"), 0);
  // The count still works because it does not go through the poisoned handle. It finds the old
  // value, so the refused write never reached the table.
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM settings WHERE key = 'k' AND value = 'before'"), 1);
}

TEST(RepoFrame, AFailureInsideATransactionLeavesNoneOfItsChanges) {
  TempDatabase db;
  auto result = db.repo().run([](Connection& c) {
    return in_transaction(c, [](Connection& t) -> Result<void, DbError> {
      if (auto done = t.execute("INSERT INTO settings (key, value) VALUES ('a', '1')"); !done) {
        return tl::unexpected(done.error());
      }
      // The first insert has already succeeded when NULL breaks the constraint here, so there is a
      // change to roll back.
      if (auto done = t.execute("INSERT INTO settings (key, value) VALUES ('b', NULL)"); !done) {
        return tl::unexpected(done.error());
      }
      return {};
    });
  });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, DbError::Kind::Sqlite);
  EXPECT_NE(result.error().text.find("NOT NULL constraint failed"), std::string::npos);
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM settings"), 0);
  // The connection is usable again: no transaction was left open.
  EXPECT_TRUE(set_setting(db.repo(), "a", "2"));
}

TEST(RepoFrame, ColumnValuesOutsideTheirTypeFailTheWholeList) {
  TempDatabase db;
  test::seed_profile(db, "p");
  test::seed_session(db, "s", "p");
  // This row stays readable throughout, so each failure below shows that one bad row spoils the
  // whole list.
  test::seed_message(db, "s", 1, "interviewer", "fine");

  struct Case {
    const char* name;
    const char* corrupt;
    const char* message;
  };
  // SQLite lets a column hold a value of another type: a blob stays a blob in a text column, and
  // 'soon' stays text in an integer one. The number 4294967296 is one more than an unsigned 32-bit
  // field can hold.
  const Case cases[] = {
      {"negative unsigned", "UPDATE messages SET stt_ms = -1", "out of range"},
      {"above unsigned 32-bit", "UPDATE messages SET turn_seq = 4294967296", "out of range"},
      {"blob in a text column", "UPDATE messages SET content = x'41'", "holds BLOB, expected TEXT"},
      {"text in an integer column", "UPDATE messages SET created_at = 'soon'", "holds TEXT, expected INTEGER"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the row broken by the previous case and keeps the good one, which has id 1 as the
    // first message in a new database.
    db.exec("DELETE FROM messages WHERE id > 1");
    test::seed_message(db, "s", 2, "candidate", "broken");
    db.exec(std::string(c.corrupt) + " WHERE id = (SELECT MAX(id) FROM messages)");
    auto listed = list_messages(db.repo(), "s");
    ASSERT_FALSE(listed);
    EXPECT_EQ(listed.error().kind, DbError::Kind::Sqlite);
    EXPECT_NE(listed.error().text.find(c.message), std::string::npos) << listed.error().text;
  }

  // Boolean columns read any integer other than 0 as true; the unsigned bound itself reads.
  db.exec(
      "DELETE FROM messages WHERE id > 1; UPDATE messages SET stt_ms = 4294967295;"
      "UPDATE sessions SET save_transcript = 2");
  auto messages = list_messages(db.repo(), "s");
  ASSERT_TRUE(messages);
  EXPECT_EQ(messages->at(0).sttMs, 4294967295u);
  EXPECT_TRUE((*get_session(db.repo(), "s"))->saveTranscript);
}

TEST(RepoFrame, TwoThreadsWritingThroughTheHandleLoseNothing) {
  TempDatabase db;
  test::seed_profile(db, "p");
  test::seed_session(db, "s", "p");
  constexpr int kPerThread = 300;

  // Both vectors get their size before the threads start, and each thread touches only its own
  // element, so they need no lock.
  std::vector<std::optional<DbError>> failures(2);
  std::vector<std::vector<std::int64_t>> ids(2);
  auto writer = [&](int which) {
    for (int i = 0; i < kPerThread; ++i) {
      auto id = insert_message(db.repo(), NewMessage{.session_id = "s",
                                                     .turn_seq = static_cast<std::uint32_t>(i),
                                                     .role = which == 0 ? "interviewer" : "assistant",
                                                     .content = "m",
                                                     .created_at = i});
      // A call can succeed and still return no id. Either case is recorded for the main thread to
      // report, and this writer stops.
      if (!id || !*id) {
        failures[which] = id ? DbError::not_found("no id") : id.error();
        return;
      }
      ids[which].push_back(**id);
      // A second kind of write between the inserts gives the threads more places to interleave.
      if (auto set = set_setting(db.repo(), "writer" + std::to_string(which), std::to_string(i)); !set) {
        failures[which] = set.error();
        return;
      }
    }
  };
  std::thread first(writer, 0);
  std::thread second(writer, 1);
  first.join();
  second.join();

  for (const auto& failure : failures) EXPECT_FALSE(failure) << display(*failure);
  std::set<std::int64_t> distinct(ids[0].begin(), ids[0].end());
  distinct.insert(ids[1].begin(), ids[1].end());
  // 600 different ids for 600 inserts: no thread was handed the other's id.
  EXPECT_EQ(distinct.size(), 2u * kPerThread);
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM messages"), 2 * kPerThread);
  for (int which : {0, 1}) {
    // The last value written by each thread is 299, so no earlier write of its own may have landed
    // after it.
    EXPECT_EQ(*get_setting(db.repo(), "writer" + std::to_string(which)), std::to_string(kPerThread - 1));
    // Each thread's own ids grow: a later insert never gets a smaller id.
    EXPECT_TRUE(std::is_sorted(ids[which].begin(), ids[which].end()));
  }
}

TEST(RepoFrame, AReadOnlyProcessReadsWhileTheProgramHoldsAWriteTransaction) {
  TempDatabase db;
  test::seed_profile(db, "p");
  test::seed_session(db, "s", "p");
  for (std::uint32_t turn = 0; turn < 3; ++turn) test::seed_message(db, "s", turn, "interviewer", "x");

  // A write of the program stays open for the whole read of the other process.
  auto writer = db.side_connection();
  // IMMEDIATE takes the write lock at once instead of at the first change.
  ASSERT_TRUE(writer.execute("BEGIN IMMEDIATE"));
  ASSERT_TRUE(
      writer.execute("INSERT INTO messages (session_id, turn_seq, role, content, created_at) "
                     "VALUES ('s', 9, 'assistant', 'uncommitted', 1)"));

  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child, standard output becomes the pipe's write end, and the read end, which it does
  // not use, is closed.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string reader = PARLUNE_DB_READER;
  std::string path = db.path().string();
  // posix_spawn wants pointers to writable characters and a closing null, hence the two local
  // strings, which must outlive the call.
  char* argv[] = {reader.data(), path.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, reader.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to close its own write end before reading. While it stays open, read never
  // reports the end of the data and the loop below would hang.
  close(out[1]);
  std::string printed;
  char buffer[64];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) printed.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  // Waiting comes after the pipe has been read to its end, so the child cannot be stuck on a full
  // pipe while the parent waits for it.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);

  ASSERT_TRUE(WIFEXITED(status));
  // The reader returns 5 if its DELETE goes through, so a status of 0 also shows that the write
  // was refused.
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(printed, "3\n");  // the committed rows, not the open write
  EXPECT_TRUE(writer.execute("COMMIT"));
}

}  // namespace
}  // namespace parlune::db
