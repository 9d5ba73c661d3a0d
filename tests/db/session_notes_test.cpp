/*
 * Exercises what is stored around a session's messages: corrections, bookmarks, the message of a
 * turn, the session's context and answer sources. The fixture seeds two sessions of one profile
 * before each test, and the tests call the functions with matching and mismatching pairs of
 * session and message. Results are checked through the returned values and by direct SQL. Refusals
 * come in two forms: a not_found error with a fixed text, or a Sqlite error where a foreign key
 * stops the write.
 */
#include "db/productivity/session_notes.h"

#include <gtest/gtest.h>

#include "db/stored_json.h"
#include "support/db_seed.h"
#include "support/temp_database.h"

namespace parlune::db {
namespace {

class SessionNotesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::seed_profile(db, "p");
    test::seed_session(db, "s", "p");
    test::seed_session(db, "other", "p");
    transcript = test::seed_message(db, "s", 1, "interviewer", "first words");
    answer = test::seed_message(db, "s", 1, "assistant", "an answer");
    elsewhere = test::seed_message(db, "other", 1, "candidate", "other words");
  }
  // Reads through a second connection, so it sees what was committed. It expects the id to exist,
  // as both dereferences are unchecked.
  std::string content(std::int64_t id) {
    auto c = db.side_connection();
    return **c.query_first(
        "SELECT content FROM messages WHERE id = ?1", [](Row& r) { return r.text(0); }, id);
  }
  test::TempDatabase db;
  // Ids filled by SetUp: a line of session 's' that may be corrected, an assistant answer in the
  // same session, and a candidate line that belongs to 'other'.
  std::int64_t transcript = 0, answer = 0, elsewhere = 0;
};

TEST_F(SessionNotesTest, CorrectionsKeepTheOriginalAndCountRevisions) {
  ASSERT_TRUE(correct_transcript(db.repo(), "s", transcript, "second words"));
  // The first correction stores 'first words' as the original with revision 1. The second raises
  // the revision to 2 and must not replace the original with 'second words'.
  ASSERT_TRUE(correct_transcript(db.repo(), "s", transcript, "third words"));
  EXPECT_EQ(content(transcript), "third words");
  EXPECT_EQ(db.scalar("SELECT revision FROM transcript_corrections"), 2);
  // The comparison is done in SQL because scalar gives back a number: 1 for equal.
  EXPECT_EQ(db.scalar("SELECT original_text = 'first words' FROM transcript_corrections"), 1);
  EXPECT_GT(db.scalar("SELECT updated_at FROM transcript_corrections"), 0);

  ASSERT_TRUE(correct_transcript(db.repo(), "s", transcript, "third words"));  // unchanged: nothing written
  EXPECT_EQ(db.scalar("SELECT revision FROM transcript_corrections"), 2);
}

TEST_F(SessionNotesTest, OnlyTheSessionsTranscriptMessagesCanBeCorrected) {
  // In order: an assistant answer, a message of another session, the right message under the wrong
  // session, and an id that does not exist. All four get the same error.
  const std::pair<const char*, std::int64_t> refused[] = {
      {"s", answer}, {"s", elsewhere}, {"other", transcript}, {"s", 9999}};
  for (auto [session, message] : refused) {
    EXPECT_EQ(correct_transcript(db.repo(), session, message, "x").error(),
              DbError::not_found("Hanya teks transkripsi sesi ini yang dapat dikoreksi."))
        << session << " " << message;
  }
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM transcript_corrections"), 0);
  EXPECT_EQ(content(answer), "an answer");
}

TEST_F(SessionNotesTest, BookmarksComeAndGoOnMessagesOfTheSession) {
  ASSERT_TRUE(set_message_bookmark(db.repo(), "s", answer, true));
  // Setting a bookmark that is there, or clearing one that is not, succeeds and changes nothing,
  // so a repeated click needs no special handling.
  ASSERT_TRUE(set_message_bookmark(db.repo(), "s", answer, true));
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM message_bookmarks"), 1);
  ASSERT_TRUE(set_message_bookmark(db.repo(), "s", answer, false));
  ASSERT_TRUE(set_message_bookmark(db.repo(), "s", answer, false));
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM message_bookmarks"), 0);
  EXPECT_EQ(set_message_bookmark(db.repo(), "s", elsewhere, true).error(),
            DbError::not_found("Pesan tidak ditemukan pada sesi ini."));
}

TEST_F(SessionNotesTest, TheTurnMessageIsTheLastInterviewerLineOfTheTurn) {
  // Turn 1 of 's' now holds two interviewer lines with the answer between them, and the later line
  // wins. A turn with candidate lines alone gives no message, which is an empty result and not an
  // error.
  const auto later = test::seed_message(db, "s", 1, "interviewer", "more");
  test::seed_message(db, "s", 2, "candidate", "only me");
  EXPECT_EQ(*find_turn_message(db.repo(), "s", 1), later);
  EXPECT_EQ(*find_turn_message(db.repo(), "s", 2), std::nullopt);
  EXPECT_EQ(*find_turn_message(db.repo(), "other", 1), std::nullopt);
}

TEST_F(SessionNotesTest, TheContextKeepsTheModeAsJsonTextAndTheConfiguration) {
  EXPECT_EQ(*get_session_context(db.repo(), "s"), std::nullopt);
  assistant::AssistantConfig config;
  config.mode = assistant::AssistantMode::meeting;
  config.knowledgeIds = {"k1"};
  // The context refers to company 'c' by foreign key, so the company has to exist first.
  db.exec("INSERT INTO companies VALUES ('c', '{}', 1, 1)");
  ASSERT_TRUE(save_session_context(db.repo(), "s", to_stored_json(config.mode), "c", "Acme", to_stored_json(config)));
  // The mode is kept as JSON text including its quotes: 7 letters and 2 quotes make length 9.
  EXPECT_EQ(db.scalar("SELECT mode = '\"meeting\"' AND length(mode) = 9 FROM session_context"), 1);
  EXPECT_EQ(*get_session_context(db.repo(), "s"), config);

  ASSERT_TRUE(save_session_context(db.repo(), "s", "\"interview\"", std::nullopt, "", "{}"));  // replaces
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM session_context WHERE company_id IS NULL"), 1);
  // An empty JSON object reads back as the default configuration, so fields missing from stored
  // data take their defaults.
  EXPECT_EQ(*get_session_context(db.repo(), "s"), assistant::AssistantConfig{});

  // This is well-formed JSON with an unknown mode. Reading must report it as invalid and not fall
  // back to a default.
  db.exec("UPDATE session_context SET assistant_json = '{\"mode\":\"nope\"}'");
  EXPECT_EQ(get_session_context(db.repo(), "s").error(), DbError::not_found("Data tersimpan tidak valid."));
  EXPECT_EQ(save_session_context(db.repo(), "missing", "\"interview\"", std::nullopt, "", "{}").error().kind,
            DbError::Kind::Sqlite);
}

TEST_F(SessionNotesTest, AnswerSourcesAreReplacedPerMessage) {
  ASSERT_TRUE(save_answer_sources(db.repo(), answer, "[]"));
  ASSERT_TRUE(save_answer_sources(db.repo(), answer, "[1]"));
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM answer_sources WHERE payload = '[1]'"), 1);
  // No message has this id, so the foreign key refuses the row.
  EXPECT_EQ(save_answer_sources(db.repo(), 9999, "[]").error().kind, DbError::Kind::Sqlite);
}

}  // namespace
}  // namespace parlune::db
