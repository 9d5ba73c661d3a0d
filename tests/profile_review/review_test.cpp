/*
 * Takes profile reviews from the model's reply to the user's decision, mostly through the
 * commands. A review sends the profile and the user's own speech, checks each suggestion against
 * both and stores the survivors as pending proposals. A decision then applies or dismisses one
 * proposal, guarded by the profile's revision and the quoted message. The fixture's profile and
 * messages are worded to fit these checks, so changing them changes which suggestions survive.
 * Reviews share one work slot, and several tests check that it is free again afterwards.
 */
#include <gtest/gtest.h>

#include <thread>

#include "ai/model_config.h"
#include "db/profiles.h"
#include "profile_review/review_apply.h"
#include "profile_review/review_commands.h"
#include "profile_review/review_run.h"
#include "profile_review/review_texts.h"
#include "support/db_seed.h"
#include "support/fake_ai_server.h"
#include "support/fake_managed_service.h"
#include "support/settings_app.h"

namespace parlune::profile_review {
namespace {

using platform::CommandAnswer;
using namespace std::chrono_literals;

// The refusals share one code and message id, so the details are what tells them apart.
CommandAnswer refused(const std::string& details) {
  return {CommandAnswer::Kind::Failure,
          nlohmann::ordered_json{{"code", "Validation"}, {"messageId", "error.internal"}, {"details", details}}.dump()};
}
CommandAnswer not_found(const std::string& details) {
  return {CommandAnswer::Kind::Failure,
          nlohmann::ordered_json{{"code", "NotFound"}, {"messageId", "error.not_found"}, {"details", details}}.dump()};
}
const CommandAnswer kNull{CommandAnswer::Kind::Json, "null"};

// Holds exactly the keys a suggestion may have; an extra one makes the whole reply unreadable. An
// empty before text means adding to the field instead of replacing a part of it.
nlohmann::json draft(const std::string& field, const std::string& before, const std::string& after,
                     const std::string& evidence, std::int64_t message_id) {
  return {{"field", field}, {"before", before}, {"after", after}, {"evidence", evidence}, {"messageId", message_id}};
}

class ProfileReviews : public ::testing::Test {
 protected:
  void SetUp() override {
    app.store_key(secrets::ProviderId::openAi, "sk-test");
    app.store_key(secrets::ProviderId::groq, "gsk-test");
    // The notes hold "Go" twice and "Python" once, so a before text can be ambiguous or unique.
    // The last number, 100, is the revision that proposals are tied to.
    ASSERT_TRUE(db::save_profile(
        app.db.repo(), profile::Profile{"p", "Ana", "Backend Engineer", "", "Built APIs at Acme.", "",
                                        "Go and Python. Go again.", "", "Indonesian", "English", "Python", 1, 100}));
    test::seed_session(app.db, "s", "p");
    // A session without an end time cannot be reviewed.
    app.db.exec("UPDATE sessions SET ended_at = 5000");
    app.db.exec(
        R"(INSERT INTO session_context (session_id, mode, company_name, assistant_json) VALUES ('s', '"interview"', '', '{"mode":"interview"}'))");
    // Kafka is mentioned by all three speakers, but only the candidate's message may serve as
    // evidence. The other two are there to be left out.
    interviewer = test::seed_message(app.db, "s", 1, "interviewer", "Tell me about Kafka at Acme.");
    mine = test::seed_message(app.db, "s", 1, "candidate", "I ran Kafka clusters at Acme for three years.");
    answer = test::seed_message(app.db, "s", 1, "assistant", "Mention that you ran Kafka clusters.");
  }
  void reply(const std::string& text) {
    server.answer(test::kResponses, test::sse_answer({test::responses_delta(text), test::responses_completed()}));
  }
  void reply_with(const std::vector<nlohmann::json>& suggestions) {
    reply(nlohmann::json{{"suggestions", suggestions}}.dump());
  }
  // Blocks until the review has finished, so a test that wants to act during a review has to call
  // it from another thread.
  CommandAnswer generate() { return app.call("profile_review_generate", {{"sessionId", "s"}}); }
  nlohmann::json pending() { return nlohmann::json::parse(app.call("profile_review_list", {{"sessionId", "s"}}).body); }

  test::FakeAiServer server;
  test::SettingsApp app{secrets::ProviderOrigins{server.openai_origin(), server.openai_origin()}};
  std::int64_t interviewer = 0, mine = 0, answer = 0;
};

TEST_F(ProfileReviews, SendsTheProfileAndTheUsersOwnSpeechAndStoresCheckedProposals) {
  // The code fence around the JSON is accepted. Of the five suggestions only the first survives: a
  // name cannot be reviewed, a job title needs a before text, "Go" is in the notes twice, and the
  // last one quotes the assistant's message, though its words do occur there.
  reply("```json\n" +
        nlohmann::json{{"suggestions",
                        {draft("notes", "", "Ran Kafka clusters for three years.", "ran Kafka clusters", mine),
                         draft("name", "Ana", "Ana Maria", "I ran Kafka", mine),
                         draft("jobTitle", "", "Kafka Engineer", "ran Kafka clusters", mine),
                         draft("notes", "Go", "Go (5 years)", "ran Kafka clusters", mine),
                         draft("resumeDigest", "Built APIs", "Ran Kafka", "ran Kafka clusters", answer)}}}
            .dump() +
        "\n```");
  const auto answered = generate();
  ASSERT_EQ(answered.kind, CommandAnswer::Kind::Json) << answered.body;
  const auto stored = nlohmann::json::parse(answered.body);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]["after"], "Ran Kafka clusters for three years.");
  // The proposal remembers the profile's revision, which is later compared when it is applied.
  EXPECT_EQ(stored[0]["profileRevision"], 100);
  EXPECT_EQ(pending(), stored);

  const auto requests = server.requests(test::kResponses);
  ASSERT_EQ(requests.size(), 1u);
  const auto body = nlohmann::json::parse(requests[0].body);
  EXPECT_EQ(body["instructions"], texts::kInstruction);
  EXPECT_EQ(body["model"], "gpt-6-luna");
  EXPECT_EQ(body["reasoning"]["effort"], "low");
  EXPECT_EQ(body["max_output_tokens"], 1000);
  // The exact text shows what is held back: the profile's name, and the messages of the
  // interviewer and the assistant.
  EXPECT_EQ(
      body["input"][0]["content"],
      R"({"profile":{"jobTitle":"Backend Engineer","notes":"Go and Python. Go again.","resumeDigest":"Built APIs at Acme."},)"
      R"("recent_actual_user_speech":[{"messageId":)" +
          std::to_string(mine) + R"(,"text":"I ran Kafka clusters at Acme for three years."}]})");
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer sk-test");
}

TEST_F(ProfileReviews, RepliesThatDoNotReadChangeNothing) {
  // Stores one proposal first, so that the failed reviews below have something they could wrongly
  // remove.
  reply_with({draft("notes", "", "Kafka.", "ran Kafka clusters", mine)});
  const auto first = generate();
  ASSERT_EQ(first.kind, CommandAnswer::Kind::Json) << first.body;
  const auto before = pending();
  // Three ways to fail: prose in front of the JSON, an unknown key inside a suggestion, and a
  // reply one character over 16000.
  for (const std::string& text : {std::string("Here is the JSON: {\"suggestions\":[]}"),
                                  nlohmann::json{{"suggestions",
                                                  {{{"field", "notes"},
                                                    {"before", ""},
                                                    {"after", "x y z"},
                                                    {"evidence", "ran Kafka"},
                                                    {"messageId", mine},
                                                    {"confidence", 0.9}}}}}
                                      .dump(),
                                  std::string(16001, ' ')}) {
    reply(text);
    // The long reply is nothing but spaces and could not be read either, so its answer shows that
    // length is checked before content.
    EXPECT_EQ(generate(), refused(text.size() > 16000 ? texts::kReplyTooLong : texts::kReplyUnreadable))
        << text.substr(0, 40);
  }
  EXPECT_EQ(pending(), before);
  // A bare reply reads; no survivor clears the earlier proposals.
  reply(R"({"suggestions":[],"note":"ignored"})");
  // An unknown key beside the suggestions is ignored, unlike one inside a suggestion.
  EXPECT_EQ(generate().body, "[]");
  EXPECT_EQ(pending(), nlohmann::json::array());
}

TEST_F(ProfileReviews, OnlyTheFirstFiveCountAndTheTranscriptKeepsToItsBudget) {
  // Identical suggestions are not merged, so five of the six are stored, and the one too many is
  // dropped without an error.
  std::vector<nlohmann::json> six(6, draft("notes", "", "Kafka fact.", "ran Kafka clusters", mine));
  reply_with(six);
  EXPECT_EQ(nlohmann::json::parse(generate().body).size(), 5u);

  app.db.exec("DELETE FROM messages");
  std::vector<std::int64_t> ids;
  for (int i = 0; i < 10; ++i)
    ids.push_back(test::seed_message(app.db, "s", 2 + i, "candidate", std::string(1000, 'a' + i)));
  reply_with({});
  ASSERT_EQ(generate().body, "[]");
  const auto body = nlohmann::json::parse(server.requests(test::kResponses).back().body);
  const auto data = nlohmann::json::parse(body["input"][0]["content"].get<std::string>());
  // Ten messages of 1000 characters are available and nine fit. The oldest is left out, so the
  // list starts with the second.
  ASSERT_EQ(data["recent_actual_user_speech"].size(), 9u);
  EXPECT_EQ(data["recent_actual_user_speech"][0]["messageId"], ids[1]);

  // The newest message alone is over the budget. It is not cut, and the older ones that would fit
  // are not taken in its place, so there is no transcript.
  test::seed_message(app.db, "s", 20, "candidate", std::string(9001, 'z'));
  EXPECT_EQ(generate(), refused(texts::kNoTranscript));
}

TEST_F(ProfileReviews, SessionsThatCannotBeReviewed) {
  EXPECT_EQ(app.call("profile_review_generate", {{"sessionId", "nope"}}), refused(texts::kSessionNotFound));
  // The changes in this test add up: the session stays a meeting from here on.
  app.db.exec("UPDATE session_context SET assistant_json = '{\"mode\":\"meeting\"}'");
  EXPECT_EQ(generate(), refused(texts::kNotInterview));
  app.db.exec("UPDATE sessions SET ended_at = NULL");
  // Also still a meeting, so the missing end is checked before the mode.
  EXPECT_EQ(generate(), refused(texts::kSessionNotReviewable));
  {
    // The saved session is by now both a meeting and without an end, yet the running session is
    // what gets named: that check comes first.
    auto receiver = app.start_session();
    EXPECT_EQ(generate(), refused(texts::kSessionRunning));
  }
  EXPECT_TRUE(server.requests(test::kResponses).empty());
  // A refusal must leave the slot free, or no later review could start.
  EXPECT_FALSE(app.history_work->running());
}

TEST_F(ProfileReviews, AModelConfigurationThatDoesNotReadIsNamed) {
  // The same broken configuration gives the question command an Internal failure, while a review
  // reports it as a refusal with details.
  ai::set_model_config_for_testing("[stt\n");
  EXPECT_EQ(generate(), refused("Invalid AI configuration."));
  ai::set_model_config_for_testing(std::nullopt);
  EXPECT_TRUE(server.requests(test::kResponses).empty());
  EXPECT_TRUE(pending().empty());
}

TEST_F(ProfileReviews, GroqUsesItsTextModelWithoutFallback) {
  app.db.exec(R"(INSERT INTO settings(key, value) VALUES ('app_preferences', '{"answerProvider":"groq"}'))");
  server.answer(test::kGroqChatCompletions,
                test::sse_answer({test::chat_delta(R"({"suggestions":[]})"), test::sse_done()}));
  ASSERT_EQ(generate().body, "[]");
  const auto requests = server.requests(test::kGroqChatCompletions);
  // One request means that no second model was tried.
  ASSERT_EQ(requests.size(), 1u);
  const auto body = nlohmann::json::parse(requests[0].body);
  EXPECT_EQ(body["model"], "openai/gpt-oss-20b");
  EXPECT_EQ(body["max_completion_tokens"], 1000);
  EXPECT_EQ(body["messages"][0]["content"], texts::kInstruction);
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer gsk-test");
}

// The managed route, as a signed-in user of the service.
class ManagedProfileReviews : protected test::WithManagedService, public ProfileReviews {
 protected:
  // Unlike in the question tests, the account is added here, so every test of this fixture starts
  // signed in.
  void SetUp() override {
    ProfileReviews::SetUp();
    app.db.exec(R"(INSERT INTO settings(key, value) VALUES ('assistant_config', '{"accessMode":"managedPreview"}'))");
    app.app->states().add(account);
  }
  std::shared_ptr<account::AccountState> account = test::signed_in_account(service, app.store);
};

TEST_F(ManagedProfileReviews, TheServiceReviewsAndItsRefusalsArriveAsTheirErrors) {
  const std::string reply =
      nlohmann::json{{"suggestions", {draft("notes", "", "Ran Kafka clusters.", "ran Kafka clusters", mine)}}}.dump();
  // The cut after ten characters falls inside the JSON, so the reply only reads once the pieces
  // have been joined.
  service.state().answer_pieces = {reply.substr(0, 10), reply.substr(10)};
  const auto answered = generate();
  ASSERT_EQ(answered.kind, CommandAnswer::Kind::Json) << answered.body;
  EXPECT_EQ(nlohmann::json::parse(answered.body)[0]["after"], "Ran Kafka clusters.");
  const auto sent = service.requests("/v1/ai/answers");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer " + service.access_tokens().back());
  const auto body = nlohmann::json::parse(sent[0].body);
  EXPECT_EQ(body["instructions"], texts::kInstruction);
  EXPECT_NE(body["messages"][0]["content"].get<std::string>().find("I ran Kafka clusters at Acme"), std::string::npos);
  EXPECT_TRUE(server.requests(test::kResponses).empty());

  service.answer("/v1/ai/answers", test::managed_error(401, "UNAUTHORIZED"));
  // The service's error keeps its own code and is not wrapped in the Validation refusal used for a
  // review's own failures.
  EXPECT_EQ(generate(), (CommandAnswer{CommandAnswer::Kind::Failure,
                                       R"({"code":"Unauthorized","messageId":"error.unauthorized"})"}));
  service.state().capabilities["aiEnabled"] = false;
  EXPECT_EQ(nlohmann::json::parse(generate().body)["code"], "ManagedUnavailable");
  // The successful review and the 401 make two; the missing capability stops the third before it
  // is sent.
  EXPECT_EQ(service.requests("/v1/ai/answers").size(), 2u);
  // The proposal from the first review survives both failures.
  EXPECT_EQ(pending().size(), 1u);
  EXPECT_FALSE(app.history_work->running());
}

TEST_F(ProfileReviews, OneReviewAtATimeCancelledThroughTheHistorySlot) {
  // The stream opens and then stays silent, so the review can only end by being cancelled or
  // timing out.
  server.answer(test::kResponses, test::sse_answer({}, test::FakeAnswer::End::Hold));
  std::optional<CommandAnswer> first;
  std::thread running([&] { first = generate(); });
  // Waiting for the stream makes sure that the first review holds the slot before the second is
  // tried; without it the two threads would race.
  auto held = server.wait_for_held_stream();
  ASSERT_TRUE(app.history_work->running());
  // The second review is refused at once and does not queue behind the first.
  EXPECT_EQ(generate(), refused(texts::kAnotherReview));
  history_ai::cancel_history_work(*app.history_work);
  // The join has to come before the first answer is read, since the other thread writes it.
  running.join();
  EXPECT_EQ(*first, refused(texts::kCancelled));
  EXPECT_FALSE(app.history_work->running());

  // The limit belongs to this application's slot and goes away with it, so there is nothing to
  // restore.
  app.history_work->limit_ms = 200;
  server.answer(test::kResponses, test::sse_answer({}, test::FakeAnswer::End::Hold));
  EXPECT_EQ(generate(), refused(texts::kTimedOut));
  EXPECT_FALSE(app.history_work->running());
}

TEST_F(ProfileReviews, DecisionsApplyUnderTheRevisionAndEvidenceGuards) {
  // One replacement in the notes, one addition to them and one replacement in the digest, all made
  // at the same revision.
  reply_with({draft("notes", "Python", "Python 3", "ran Kafka clusters", mine),
              draft("notes", "", "Ran Kafka.", "ran Kafka clusters", mine),
              draft("resumeDigest", "Built APIs", "Built REST APIs", "at Acme for", mine)});
  const auto stored = nlohmann::json::parse(generate().body);
  ASSERT_EQ(stored.size(), 3u);
  const std::string first = stored[0]["id"], second = stored[1]["id"], third = stored[2]["id"];

  EXPECT_EQ(app.call("profile_review_decide", {{"id", first}, {"value", " \n"}}), refused(texts::kFactSize));
  // The refused blank value left the proposal pending, so it can still be accepted here. The
  // user's value is trimmed and wins over the suggested text.
  EXPECT_EQ(app.call("profile_review_decide", {{"id", first}, {"value", "  Python 3.12 "}}), kNull);
  // A proposal can be decided only once.
  EXPECT_EQ(app.call("profile_review_decide", {{"id", first}, {"value", "again"}}), refused(texts::kNoLongerPending));
  auto profile = *db::get_profile(app.db.repo(), "p");
  EXPECT_EQ(profile->notes, "Go and Python 3.12. Go again.");
  EXPECT_GT(profile->updatedAt, 100);

  // The other proposals moved to the new revision with it.
  EXPECT_EQ(app.call("profile_review_decide", {{"id", second}, {"value", "Ran Kafka."}}), kNull);
  // An accepted addition goes on a line of its own at the end of the notes.
  EXPECT_EQ(db::get_profile(app.db.repo(), "p")->value().notes, "Go and Python 3.12. Go again.\nRan Kafka.");

  // The quoted message was edited away.
  app.db.exec("UPDATE messages SET content = 'gone' WHERE role = 'candidate'");
  // The evidence is looked up again at the time of the decision, so a proposal that was valid when
  // stored can still be refused.
  EXPECT_EQ(app.call("profile_review_decide", {{"id", third}, {"value", "Built REST APIs"}}),
            not_found("Speech evidence changed. Generate a new review."));
  // Leaving out the value dismisses the proposal. That changes no profile text, so it works
  // although the evidence is gone.
  EXPECT_EQ(app.call("profile_review_decide", {{"id", third}}), kNull);  // dismissed
  EXPECT_EQ(pending(), nlohmann::json::array());
  // Matches the three decisions that went through, with the dismissal among them; the refused ones
  // add no event.
  EXPECT_EQ(app.events("profiles-changed").size(), 3u);
}

TEST_F(ProfileReviews, AcceptedTextsKeepToTheFieldAndBudgetLimits) {
  // Works on the apply step directly, without a stored proposal, so each guard can be reached with
  // values that a review would not have kept.
  ProfileReview review{"r", "s", "p", "notes", "", "x", "ran Kafka", mine, 100};
  auto profile = *db::get_profile(app.db.repo(), "p");
  // A null refusal marks a case that must be accepted.
  const struct {
    std::string field;
    std::string before;
    std::string accepted;
    std::int64_t revision;
    const char* refusal;
  } cases[] = {
      {"name", "", "x", 100, texts::kInvalidField},
      {"notes", "", "x", 99, texts::kProfileMovedOn},
      {"notes", "Go", "x", 100, texts::kProfileMovedOn},  // twice in the notes
      {"notes", "", std::string(3001, 'x'), 100, texts::kFactSize},
      {"jobTitle", "", "x", 100, texts::kMissingOriginal},
      {"jobTitle", "Backend", std::string(292, 'x'), 100, texts::kFieldTooLong},
      {"notes", "", " " + std::string(3000, 'x'), 100, texts::kFactSize},  // bytes as sent
      {"notes", "", std::string(3000, 'x'), 100, nullptr},
      {"notes", "Python", std::string(2998, 'y') + "\u00e9", 100, nullptr},
  };
  // In the long job title, 292 letters replace the 7 of "Backend" in a text of 16, which makes
  // 301, too long for the field though well within the size of a fact. The size of a fact is
  // counted in bytes before trimming: a space and 3000 letters are refused, while 2998 letters and
  // a two-byte "é" are exactly 3000 and pass.
  for (const auto& c : cases) {
    // A fresh copy for each case, because an accepted text changes the profile and would shift the
    // lengths and matches of the next.
    auto changed = *profile;
    review.field = c.field;
    review.before = c.before;
    review.profileRevision = c.revision;
    const auto applied = apply_profile_review(changed, review, c.accepted);
    if (c.refusal == nullptr) {
      EXPECT_TRUE(applied) << c.field << " " << c.before;
    } else {
      // Has to stop the test here, as an accepted result has no error to read on the next line.
      ASSERT_FALSE(applied) << c.field << " " << c.before;
      EXPECT_EQ(applied.error(), lib::detailed_error(lib::ErrorKind::Validation, "error.internal", c.refusal))
          << c.field << " " << c.before;
    }
  }
  // Over the notes budget of 3,500 tokens.
  auto full = *profile;
  // 13990 letters are 3498 tokens and still fit. The line break and 100 letters more make 14091
  // characters, or 3523 tokens.
  full.notes = std::string(13990, 'n');
  // Starts from a new record, since the loop left the values of its last case in the old one.
  review = ProfileReview{"r", "s", "p", "notes", "", "x", "ran Kafka", mine, 100};
  const auto over = apply_profile_review(full, review, std::string(100, 'm'));
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), lib::detailed_error(lib::ErrorKind::Validation, "error.internal", texts::kOverBudget));
}

}  // namespace
}  // namespace parlune::profile_review
