/*
 * Checks the renewal of an ended session's answer, from the history_regenerate command to the
 * stored rows. A test adjusts the seeded session with SQL, queues an answer on the fake AI server,
 * calls the command, and then reads the database, the request sent and the app's events. An update
 * either stores its answer with the items belonging to it or leaves the session untouched. Held
 * streams let other commands arrive in the middle of an update, and the claim that admits one job
 * at a time is also tested alone.
 */
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "db/profiles.h"
#include "history_ai/history_work.h"
#include "history_ai/regenerate.h"
#include "history_ai/update_texts.h"
#include "profile_review/review_texts.h"
#include "support/db_seed.h"
#include "support/fake_ai_server.h"
#include "support/settings_app.h"

namespace parlune::history_ai {
namespace {

using platform::CommandAnswer;

// Answers are compared as text, so the order of the keys counts. The ordered type keeps code,
// messageId, details, where the plain one would sort them by name.
CommandAnswer refused(const std::string& details) {
  return {CommandAnswer::Kind::Failure,
          nlohmann::ordered_json{{"code", "Validation"}, {"messageId", "error.internal"}, {"details", details}}.dump()};
}
const CommandAnswer kNull{CommandAnswer::Kind::Json, "null"};

// The tags stay in the stored content, so the tests compare with this whole text.
const std::string kScripted = "<script>Say you shipped it.</script>";

class HistoryUpdates : public ::testing::Test {
 protected:
  void SetUp() override {
    app.store_key(secrets::ProviderId::openAi, "sk-test");
    ASSERT_TRUE(db::save_profile(app.db.repo(), profile::Profile{"p", "Ana", "Backend Engineer", "", "Built APIs.", "",
                                                                 "", "", "Indonesian", "Indonesian", "Go", 1, 1}));
    test::seed_session(app.db, "s", "p");
    // The command refuses a session without an end time, so the seeded one must have it set.
    app.db.exec("UPDATE sessions SET ended_at = 5000");
    store_context(R"({"mode":"interview","codingLanguage":"Go"})");
    test::seed_message(app.db, "s", 1, "interviewer", "What did you ship?");
    test::seed_message(app.db, "s", 1, "assistant", "<script>Old answer.</script>");
    // Turn 3 is the last turn but not a question, so the question to answer (turn 1) and the turn
    // that takes the new answer (turn 3) differ. Turn 2 is left out.
    test::seed_message(app.db, "s", 3, "candidate", "We shipped the billing API.");
  }
  // Deletes before it inserts, so a test can replace the context that SetUp stored. The JSON is
  // pasted into a quoted SQL string and must hold no single quotes.
  void store_context(const std::string& assistant_json) {
    app.db.exec("DELETE FROM session_context");
    app.db.exec(
        "INSERT INTO session_context (session_id, mode, company_name, assistant_json) VALUES ('s', '\"x\"', '', '" +
        assistant_json + "')");
  }
  // Queues one complete stream, good for one update. A test that updates twice must queue twice.
  void reply(const std::string& text) {
    server.answer(test::kResponses, test::sse_answer({test::responses_delta(text), test::responses_completed()}));
  }
  CommandAnswer update(const std::string& purpose = "interview") {
    return app.call("history_regenerate", {{"sessionId", "s"}, {"purpose", purpose}});
  }
  // The cast lets counts and ids be compared as text, and a NULL comes back as an empty string.
  // The query must give a single value, as it is wrapped in a SELECT of its own.
  std::string text_of(std::string_view sql) {
    auto c = app.db.side_connection();
    auto value = c.query_first("SELECT CAST((" + std::string(sql) + ") AS TEXT)",
                               [](db::Row& row) { return row.optional_text(0).value_or(""); });
    EXPECT_TRUE(value) << sql;
    return value ? value->value_or("") : "";
  }
  // Tells renewed answers from seeded ones by their provider label. Each becomes
  // turn|content|model, joined by semicolons. Without any rows group_concat gives NULL, which is
  // turned into an empty string.
  std::string updates() {
    return text_of(
        "SELECT COALESCE(group_concat(turn_seq || '|' || content || '|' || model, ';'), '') FROM messages "
        "WHERE provider = 'Pembaruan eksplisit'");
  }
  nlohmann::json last_request() {
    auto requests = server.requests(test::kResponses);
    return requests.empty() ? nlohmann::json() : nlohmann::json::parse(requests.back().body);
  }

  // The server must be declared before the app, whose credentials are built with the server's
  // origin.
  test::FakeAiServer server;
  test::SettingsApp app{secrets::ProviderOrigins{server.openai_origin(), server.openai_origin()}};
};

TEST_F(HistoryUpdates, AnswersTheLastQuestionAgainAndAppendsTheAnswer) {
  reply(kScripted);
  ASSERT_EQ(update("meeting"), kNull);  // a stored mode ignores the purpose
  // The new answer joins the last turn, 3, and the old one on turn 1 is left out of this list
  // because its label differs.
  EXPECT_EQ(updates(), "3|" + kScripted + "|gpt-6-luna");
  EXPECT_EQ(text_of("SELECT payload FROM answer_sources"), "[]");
  EXPECT_EQ(text_of("SELECT count(*) FROM meeting_items"), "0");
  EXPECT_EQ(app.events("history-changed").size(), 1u);
  EXPECT_FALSE(app.history_work->running());

  const auto body = last_request();
  EXPECT_EQ(body["model"], "gpt-6-luna");
  EXPECT_EQ(body["reasoning"]["effort"], "low");
  const std::string question = body["input"][0]["content"];
  EXPECT_NE(question.find("What did you ship?"), std::string::npos);
  // An interview sends the question without what was said after it, so the candidate's line about
  // billing must not be there.
  EXPECT_EQ(question.find("billing"), std::string::npos);
  // The session's own languages fill the prompt, never the neutral defaults.
  const std::string instructions = body["instructions"];
  EXPECT_NE(instructions.find("Go"), std::string::npos);
  EXPECT_EQ(instructions.find("Rust"), std::string::npos);
}

TEST_F(HistoryUpdates, MeetingsSendEveryLineAndAddTheNewItems) {
  store_context(R"({"mode":"meeting"})");
  // This item is already stored. A fingerprint is the kind and the text in lower case, so "Kirim
  // deck" in the reply matches it and is not added again, while "Pakai Go" becomes "Decision:pakai
  // go".
  app.db.exec(
      "INSERT INTO meeting_items (id, session_id, fingerprint, payload) VALUES ('00000000-0000-4000-8000-000000000001',"
      " 's', 'Action:kirim deck', '{}')");
  reply(kScripted +
        R"(<meeting_items>[{"kind":"action","text":"Kirim deck","owner":"","dueDate":"","references":[1]},)"
        R"({"kind":"decision","text":"Pakai Go","owner":"Ana","dueDate":"","references":[3]}]</meeting_items>)");
  ASSERT_EQ(update(), kNull);
  EXPECT_EQ(text_of("SELECT group_concat(fingerprint, ';') FROM meeting_items"), "Action:kirim deck;Decision:pakai go");
  // Turn 3 follows turn 1 directly, so the earlier assistant answer, also on turn 1, is not part
  // of the transcript sent.
  EXPECT_NE(last_request()["input"][0]["content"].get<std::string>().find(
                "[T1] interviewer: What did you ship?\n[T3] candidate: We shipped the billing API."),
            std::string::npos);
}

TEST_F(HistoryUpdates, ATeleprompterSessionTakesThePurposeAndNoContextTakesTheCurrentOne) {
  store_context(R"({"mode":"teleprompter"})");
  reply(kScripted);
  ASSERT_EQ(update("meeting"), kNull);
  // The numbered lines are the mark of a meeting request: the purpose decided, as a teleprompter
  // session has no answers of its own kind to renew.
  EXPECT_NE(last_request()["input"][0]["content"].get<std::string>().find("[T1] interviewer: "), std::string::npos);
  // With no stored context the purpose is ignored as well. The current configuration is in
  // interview mode, so the request carries no numbered lines.
  app.db.exec("DELETE FROM session_context");
  reply(kScripted);
  ASSERT_EQ(update("meeting"), kNull);  // the current configuration's interview mode
  EXPECT_EQ(last_request()["input"][0]["content"].get<std::string>().find("[T1]"), std::string::npos);
}

TEST_F(HistoryUpdates, GroqAnswersWithItsOwnModelAndTheManagedRouteNeedsAnAccount) {
  app.store_key(secrets::ProviderId::groq, "gsk-test");
  // Only the answer provider is set; the OpenAI key from SetUp is still there, so the preference
  // decides and not the lack of a key.
  app.db.exec(R"(INSERT INTO settings(key, value) VALUES ('app_preferences', '{"answerProvider":"groq"}'))");
  server.answer(test::kGroqChatCompletions, test::sse_answer({test::chat_delta(kScripted), test::sse_done()}));
  const auto answered = update();
  ASSERT_EQ(answered, kNull) << answered.body;
  EXPECT_EQ(updates(), "3|" + kScripted + "|openai/gpt-oss-20b");
  const auto body = nlohmann::json::parse(server.requests(test::kGroqChatCompletions).at(0).body);
  EXPECT_EQ(body["model"], "openai/gpt-oss-20b");
  EXPECT_EQ(server.requests(test::kGroqChatCompletions).at(0).header("Authorization"), "Bearer gsk-test");

  // Switches to the managed mode while both own keys are still stored. The refusal shows that they
  // are not used in place of the missing account.
  app.db.exec(
      R"(INSERT OR REPLACE INTO settings (key, value) VALUES ('assistant_config', '{"profileId":null,)"
      R"("sourceLanguage":"English",)"
      R"("answerLanguage":"English","translationLanguage":"Indonesian","translations":false,"answerStyle":"natural",)"
      R"("answerLength":"balanced","mode":"interview","accessMode":"managedPreview","codingLanguage":"Python",)"
      R"("interviewPlanId":null,"knowledgeIds":[],"setupVersion":1,"answerMode":"automatic","generationLimit":0,)"
      R"("transcriptionTerms":[]}'))");
  EXPECT_EQ(update(), refused("Akun belum tersedia."));
}

TEST_F(HistoryUpdates, RefusalsSendNothingAndStoreNothing) {
  // The setup breaks one condition and the undo restores it, so each case is refused for its own
  // reason and not for one left by the case before.
  struct Case {
    std::string setup;
    std::string undo;
    std::string purpose;
    std::string details;
  };
  // Returns the context to interview mode but without the coding language, which none of these
  // refusals depends on.
  const std::string interview = R"(UPDATE session_context SET assistant_json = '{"mode":"interview"}')";
  // Turning the only question into a candidate's line leaves nothing to answer, and undoing it by
  // turn number spares the real candidate line on turn 3. The last case switches foreign keys off,
  // because otherwise the session could not point at a profile that does not exist.
  const std::vector<Case> cases = {
      {"UPDATE sessions SET ended_at = NULL", "UPDATE sessions SET ended_at = 5000", "interview",
       texts::kSessionNotEnded},
      {"UPDATE sessions SET save_transcript = 0", "UPDATE sessions SET save_transcript = 1", "interview",
       texts::kSessionNotEnded},
      {R"(UPDATE session_context SET assistant_json = '{"mode":"teleprompter"}')", interview, "teleprompter",
       texts::kChoosePurpose},
      {"UPDATE messages SET role = 'candidate' WHERE role = 'interviewer'",
       "UPDATE messages SET role = 'interviewer' WHERE turn_seq = 1 AND role = 'candidate'", "interview",
       texts::kTranscriptLimit},
      {R"(UPDATE session_context SET assistant_json = '{"mode":"interview","knowledgeIds":["a","a"]}')", interview,
       "interview", "Pilih maksimal tiga referensi yang berbeda."},
      {"UPDATE sessions SET profile_id = '__general__';" +
           std::string(R"(UPDATE session_context SET assistant_json = '{"mode":"interview","knowledgeIds":["a"]}')"),
       "UPDATE sessions SET profile_id = 'p';" + interview, "interview", "Pilih profil sebelum memakai referensi."},
      {"PRAGMA foreign_keys = OFF; UPDATE sessions SET profile_id = 'gone'", "UPDATE sessions SET profile_id = 'p'",
       "interview", texts::kProfileNotFound},
  };
  // Has to exist before the loop, since one case moves the session to it while foreign keys still
  // hold.
  ASSERT_TRUE(db::save_profile(app.db.repo(), profile::Profile{"__general__", "Pengguna", "Konteks umum", "", "", "",
                                                               "", "", "", "", "", 1, 1}));
  for (const auto& c : cases) {
    app.db.exec(c.setup);
    EXPECT_EQ(update(c.purpose), refused(c.details)) << c.setup;
    app.db.exec(c.undo);
  }
  EXPECT_EQ(app.call("history_regenerate", {{"sessionId", "nope"}, {"purpose", "interview"}}),
            refused(texts::kSessionNotFound));
  {
    // The live session is a different one, yet it blocks the update of the ended session too.
    auto receiver = app.start_session("other");
    EXPECT_EQ(update(), refused(texts::kLiveSession));
  }
  // Covers all the refusals above at once: each came before anything was sent.
  EXPECT_TRUE(server.requests(test::kResponses).empty());
  EXPECT_EQ(updates(), "");
  EXPECT_FALSE(app.history_work->running());
}

TEST_F(HistoryUpdates, TheTranscriptLimitIsCountedOnTheWholeText) {
  store_context(R"({"mode":"meeting"})");
  app.db.exec("DELETE FROM messages");
  // "[T1] interviewer: " is 18 bytes.
  const auto id = test::seed_message(app.db, "s", 1, "interviewer", std::string(kMaxTranscriptBytes - 18, 'a'));
  reply(kScripted);
  EXPECT_EQ(update(), kNull);
  app.db.exec("UPDATE messages SET content = content || 'a' WHERE id = " + std::to_string(id));
  EXPECT_EQ(update(), refused(texts::kTranscriptLimit));
  // Only the accepted update reached the server; the longer transcript was refused before sending.
  EXPECT_EQ(server.requests(test::kResponses).size(), 1u);
}

TEST_F(HistoryUpdates, AnswersThatCannotBeStored) {
  reply("No script here.");
  EXPECT_EQ(update(), refused(texts::kAnswerIncomplete));
  // The text between the tags fills kMaxAnswerBytes by itself, and the tags add 17 bytes more.
  reply("<script>" + std::string(kMaxAnswerBytes, 'a') + "</script>");
  EXPECT_EQ(update(), refused(texts::kAnswerTooLong));
  server.answer(test::kResponses, test::status_answer(401));
  EXPECT_EQ(update().kind, CommandAnswer::Kind::Failure);
  EXPECT_EQ(updates(), "");
  EXPECT_TRUE(app.events("history-changed").empty());
}

TEST_F(HistoryUpdates, AFailingItemLeavesTheSessionAsItWas) {
  store_context(R"({"mode":"meeting"})");
  // Makes the database refuse the item, which is stored along with the answer. The answer and its
  // sources must then be gone too, so all of it has to be one transaction.
  app.db.exec("CREATE TRIGGER refuse_items BEFORE INSERT ON meeting_items BEGIN SELECT RAISE(ABORT, 'no items'); END");
  reply(kScripted + R"(<meeting_items>[{"kind":"action","text":"Kirim deck","owner":"","dueDate":"",)"
                    R"("references":[1]}]</meeting_items>)");
  const auto answered = update();
  EXPECT_EQ(answered.kind, CommandAnswer::Kind::Failure);
  EXPECT_NE(answered.body.find("no items"), std::string::npos) << answered.body;
  EXPECT_EQ(updates(), "");
  EXPECT_EQ(text_of("SELECT count(*) FROM answer_sources"), "0");
  EXPECT_TRUE(app.events("history-changed").empty());
}

// The command blocks until its answer is complete, so it runs on a thread of its own while the
// test sends other commands. Call start first, then finish, which gives the result.
class HeldUpdate : public HistoryUpdates {
 protected:
  // Starts an update whose answer stream stays open.
  std::shared_ptr<test::ChunkFeed> start() {
    server.answer(test::kResponses,
                  test::sse_answer({test::responses_delta("<script>Held")}, test::FakeAnswer::End::Hold));
    running = std::thread([this] { answer = update(); });
    // Returns only when the server holds the open stream, so whatever the test does next surely
    // falls within the request.
    return server.wait_for_held_stream();
  }
  CommandAnswer finish() {
    // The thread writes the answer, so it may be read only after the join.
    running.join();
    return *answer;
  }
  void TearDown() override {
    // A failed assertion can leave a test before finish. Destroying a thread that was not joined
    // would end the whole program.
    if (running.joinable()) running.join();
  }

  std::thread running;
  std::optional<CommandAnswer> answer;
};

TEST_F(HeldUpdate, OneJobAtATimeAndACancelStoresNothing) {
  auto held = start();
  EXPECT_EQ(update(), refused(texts::kAnotherUpdate));
  // A profile review shares the slot with the updates, so it is refused too, in its own words.
  EXPECT_EQ(app.call("profile_review_generate", {{"sessionId", "s"}}), refused(profile_review::texts::kAnotherReview));
  EXPECT_EQ(app.call("history_cancel"), kNull);
  EXPECT_EQ(finish(), refused(texts::kCancelledUsage));
  EXPECT_EQ(updates(), "");
  EXPECT_FALSE(app.history_work->running());
  EXPECT_EQ(app.call("history_cancel"), kNull);  // idle: nothing to do
}

TEST_F(HeldUpdate, ACorrectionDuringTheRequestKeepsTheAnswerOut) {
  auto held = start();
  const std::string question = text_of("SELECT id FROM messages WHERE role = 'interviewer'");
  // Changes the question after it was sent. The stream then completes as a valid answer,
  // "<script>Held on</script>", so only the changed transcript can be the reason for refusing it.
  ASSERT_EQ(
      app.call("transcript_correct", {{"sessionId", "s"}, {"messageId", std::stoll(question)}, {"text", "What?"}}),
      kNull);
  held->push(test::responses_delta(" on</script>"));
  held->push(test::responses_completed());
  held->finish();
  EXPECT_EQ(finish(), refused(texts::kTranscriptChanged));
  EXPECT_EQ(updates(), "");
}

TEST_F(HeldUpdate, TheDataWipeEndsARunningUpdateWhichStoresNothing) {
  auto held = start();
  app.call("data_wipe");
  EXPECT_EQ(finish(), refused(texts::kCancelledUsage));
  // No late answer was written into the emptied database.
  EXPECT_EQ(text_of("SELECT count(*) FROM messages"), "0");
  EXPECT_FALSE(app.history_work->running());
}

TEST_F(HeldUpdate, TheTimeLimitEndsAHungRequest) {
  // Set before the update starts. The held stream never ends by itself, so the limit of 300 ms is
  // what brings the update back.
  app.history_work->limit_ms = 300;
  auto held = start();
  EXPECT_EQ(finish(), refused(texts::kTimedOut));
  EXPECT_FALSE(app.history_work->running());
}

TEST(HistoryWorkClaims, AJobEndingLateLeavesTheNextJobsToken) {
  HistoryWork work;
  // The claim wants the slot already locked. The lock taken in the call lasts until the end of the
  // statement, so checking and filling the slot are one step.
  std::optional<HistoryWorkClaim> first = HistoryWorkClaim::claim(work, *work.job.lock());
  ASSERT_TRUE(first);
  EXPECT_FALSE(HistoryWorkClaim::claim(work, *work.job.lock()));
  work.job.lock()->reset();  // taken out by someone else
  auto second = HistoryWorkClaim::claim(work, *work.job.lock());
  ASSERT_TRUE(second);
  // The first claim ends while the slot belongs to the second. It must see that the job there is
  // not its own and leave it, or the second could no longer be cancelled.
  first.reset();
  ASSERT_TRUE(work.running());
  cancel_history_work(work);
  EXPECT_TRUE(second->token().is_cancelled());
}

}  // namespace
}  // namespace parlune::history_ai
