/*
 * Covers the life of a session and its messages: create, end, list, insert and delete. The fixture
 * seeds the profiles 'p' and 'q', which sessions need because of their foreign key, and the tests
 * then go through the functions on db.repo() and compare whole records or raw row counts.
 * Inserting a message has three outcomes that the tests keep apart: a new id, an empty value when
 * the session keeps no transcript, and an error.
 */
#include "db/sessions.h"

#include <gtest/gtest.h>

#include "support/db_seed.h"
#include "support/temp_database.h"

namespace parlune::db {
namespace {

using test::TempDatabase;

// Builds a message that is valid as long as its session exists. Provider, model and the timings
// stay empty, and the fixed created_at lets a test compare a whole stored record.
NewMessage message(std::string session, std::uint32_t turn, std::string content = "text",
                   std::string role = "interviewer") {
  return NewMessage{.session_id = std::move(session),
                    .turn_seq = turn,
                    .role = std::move(role),
                    .content = std::move(content),
                    .created_at = 5000};
}

class SessionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::seed_profile(db, "p");
    test::seed_profile(db, "q");
  }
  TempDatabase db;
};

TEST_F(SessionsTest, CreateGetEndAndList) {
  // The start times 1000, 3000 and 2000 follow neither the ids nor the order of creation, so the
  // expected list b, c, a can only come from sorting by start, newest first.
  ASSERT_TRUE(create_session(db.repo(), "a", "p", "First", true, 1000, std::nullopt));
  ASSERT_TRUE(create_session(db.repo(), "b", "q", "Second", false, 3000, 3500));
  ASSERT_TRUE(create_session(db.repo(), "c", "p", "Third", true, 2000, std::nullopt));

  EXPECT_EQ(*get_session(db.repo(), "a"), (SessionRecord{"a", "p", "First", true, false, 1000, std::nullopt}));
  EXPECT_EQ(*get_session(db.repo(), "missing"), std::nullopt);

  ASSERT_TRUE(end_session(db.repo(), "a", 1500));
  ASSERT_TRUE(end_session(db.repo(), "a", 1700));  // a later end replaces the first
  // Ending an unknown session succeeds and changes nothing; the caller is not told that there was
  // no such row.
  ASSERT_TRUE(end_session(db.repo(), "missing", 1));
  EXPECT_EQ((*get_session(db.repo(), "a"))->endedAt, 1700);

  auto ids = [](const std::vector<SessionRecord>& sessions) {
    std::vector<std::string> out;
    for (const auto& s : sessions) out.push_back(s.id);
    return out;
  };
  EXPECT_EQ(ids(*list_sessions(db.repo(), std::nullopt)), (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_EQ(ids(*list_sessions(db.repo(), "p")), (std::vector<std::string>{"c", "a"}));
  // A profile without sessions, even one that does not exist, gives an empty list and not an
  // error.
  EXPECT_TRUE(list_sessions(db.repo(), "nobody")->empty());
}

TEST_F(SessionsTest, CreateRefusesADuplicateIdAndAnUnknownProfile) {
  ASSERT_TRUE(create_session(db.repo(), "a", "p", "First", true, 1000, std::nullopt));
  auto duplicate = create_session(db.repo(), "a", "p", "Again", true, 1000, std::nullopt);
  ASSERT_FALSE(duplicate);
  EXPECT_NE(duplicate.error().text.find("UNIQUE constraint failed"), std::string::npos);
  auto orphan = create_session(db.repo(), "b", "nobody", "Orphan", true, 1000, std::nullopt);
  ASSERT_FALSE(orphan);
  EXPECT_NE(orphan.error().text.find("FOREIGN KEY constraint failed"), std::string::npos);
}

TEST_F(SessionsTest, MessagesComeInTurnThenInsertionOrderWithGrowingIds) {
  test::seed_session(db, "s", "p");
  // Ids follow the order of insertion, the list follows the turn first and the id second. The ids
  // 1, 2 and 3 have turns 2, 1 and 2, so they are listed as 2, 1, 3.
  EXPECT_EQ(*insert_message(db.repo(), message("s", 2, "two-a")), 1);
  EXPECT_EQ(*insert_message(db.repo(), message("s", 1, "one")), 2);
  NewMessage answer = message("s", 2, "two-b", "assistant");
  answer.provider = "openAi";
  answer.model = "gpt";
  answer.stt_ms = 10;
  answer.ttft_ms = 20;
  answer.total_ms = 30;
  EXPECT_EQ(*insert_message(db.repo(), answer), 3);

  auto listed = *list_messages(db.repo(), "s");
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].content, "one");
  EXPECT_EQ(listed[1].content, "two-a");
  EXPECT_EQ(listed[1].provider, std::nullopt);
  EXPECT_EQ(listed[1].sttMs, std::nullopt);
  EXPECT_EQ(listed[2], (MessageRecord{3, "s", 2, "assistant", "two-b", "openAi", "gpt", 10, 20, 30, 5000}));

  // Ids are never reused, also after the messages were deleted.
  db.exec("DELETE FROM messages");
  // A plain SQLite rowid would start again at 1 in an empty table. Going on with 4 means that an
  // id held from before the delete cannot come to name a different message.
  EXPECT_EQ(*insert_message(db.repo(), message("s", 1)), 4);
  EXPECT_TRUE(list_messages(db.repo(), "unknown")->empty());
}

TEST_F(SessionsTest, ASessionThatKeepsNoTranscriptGetsNoMessages) {
  test::seed_session(db, "quiet", "p", 1000, false);
  // The call succeeds but holds no id: skipping the message is the normal result here, so callers
  // must check for the empty value before they use it.
  EXPECT_EQ(*insert_message(db.repo(), message("quiet", 1)), std::nullopt);
  EXPECT_TRUE(list_messages(db.repo(), "quiet")->empty());
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM messages"), 0);
}

TEST_F(SessionsTest, InsertRefusals) {
  test::seed_session(db, "s", "p");
  struct Case {
    const char* name;
    NewMessage message;
    const char* error;
  };
  // Each case breaks one rule and keeps the other. The unknown session must give an error and not
  // the empty value that a session without transcripts gives, or the lost message would look
  // intended.
  const Case cases[] = {
      {"unknown session", message("nope", 1), "FOREIGN KEY constraint failed"},
      {"unknown role", message("s", 1, "x", "narrator"), "CHECK constraint failed"},
  };
  for (const Case& c : cases) {
    auto inserted = insert_message(db.repo(), c.message);
    ASSERT_FALSE(inserted) << c.name;
    EXPECT_EQ(inserted.error().kind, DbError::Kind::Sqlite) << c.name;
    EXPECT_NE(inserted.error().text.find(c.error), std::string::npos) << inserted.error().text;
  }
}

TEST_F(SessionsTest, AFlagThatCannotBeReadRefusesTheInsert) {
  // A flag the library cannot read as an integer must not let the transcript through.
  test::seed_session(db, "s", "p");
  // SQLite column types are loose, so text that is no number can be stored in this column.
  db.exec("UPDATE sessions SET save_transcript = 'no' WHERE id = 's'");
  auto inserted = insert_message(db.repo(), message("s", 1));
  // The insert has to fail here. Taking the unreadable flag as yes would store text without
  // permission, and taking it as no would hide the damaged row.
  ASSERT_FALSE(inserted);
  EXPECT_EQ(inserted.error().kind, DbError::Kind::Sqlite);
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM messages"), 0);
}

TEST_F(SessionsTest, DeletingASessionTakesEverythingStoredWithIt) {
  test::seed_session(db, "s", "p");
  test::seed_session(db, "other", "p");
  const auto id = test::seed_message(db, "s", 1, "interviewer", "x");
  test::seed_message(db, "other", 1, "interviewer", "kept");
  // Puts one row into each of the seven dependent tables. Three of them refer to the message and
  // not to the session, so the delete has to cascade in two steps, from session to message and
  // from message to these rows.
  db.exec(
      "INSERT INTO interrupted_sessions VALUES ('s');"
      "INSERT INTO session_context (session_id, mode, assistant_json) VALUES ('s', '\"interview\"', '{}');"
      "INSERT INTO message_bookmarks VALUES (" +
      std::to_string(id) +
      ");"
      "INSERT INTO transcript_corrections VALUES (" +
      std::to_string(id) +
      ", 'y', 1, 1);"
      "INSERT INTO answer_sources VALUES (" +
      std::to_string(id) +
      ", '[]');"
      "INSERT INTO meeting_items VALUES ('i', 's', 'Action:x', '{}');"
      "INSERT INTO profile_reviews (id, session_id, profile_id, payload) VALUES ('r', 's', 'p', '{}');");

  ASSERT_TRUE(delete_session(db.repo(), "s"));
  // Deleting a session that does not exist counts as success, so a delete can be repeated.
  ASSERT_TRUE(delete_session(db.repo(), "never-there"));
  for (const char* table : {"interrupted_sessions", "session_context", "message_bookmarks", "transcript_corrections",
                            "answer_sources", "meeting_items", "profile_reviews"}) {
    EXPECT_EQ(db.scalar(std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
  }
  // The one message and one session left belong to 'other', so the delete did not reach beyond its
  // own session.
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM messages"), 1);
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM sessions"), 1);
}

}  // namespace
}  // namespace parlune::db
