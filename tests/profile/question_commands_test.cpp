/*
 * Asks for interview questions about a profile and checks both what goes out to the AI provider
 * and what comes back to the page. A fake server stands in for the two direct providers, and the
 * settings rows written by a test choose between them and the managed service. Refusals made
 * before sending are proved by counting the requests that arrived. The time limit and the model
 * configuration are overrides outside the fixture, so tests that set them also clear them.
 */
#include "profile/question_commands.h"

#include <gtest/gtest.h>

#include "ai/model_config.h"

#include "support/fake_ai_server.h"
#include "support/fake_managed_service.h"
#include "support/settings_app.h"

namespace parlune::profile {
namespace {

using platform::CommandAnswer;
using namespace std::chrono_literals;

nlohmann::json profile_json() {
  return {{"id", "p"},
          {"name", "Ana"},
          {"jobTitle", "Engineer"},
          {"resumeContent", "CV"},
          {"resumeDigest", "Go"},
          {"jobDescription", ""},
          {"notes", "I led X."},
          {"customInstructions", ""},
          {"notesLanguage", "Indonesian"},
          {"answerLanguage", "English"},
          {"codingLanguage", "Python"},
          {"createdAt", 1},
          {"updatedAt", 1}};
}

// The details key is left out altogether when there are none, not written as null, because the
// bodies are compared as text.
CommandAnswer failure(const char* code, const std::optional<std::string>& details = std::nullopt) {
  nlohmann::ordered_json body{{"code", code}, {"messageId", "error.internal"}};
  if (details) body["details"] = *details;
  return {CommandAnswer::Kind::Failure, body.dump()};
}

class ProfileQuestions : public ::testing::Test {
 protected:
  // Both providers have a key, so the settings alone decide which one is asked.
  void SetUp() override {
    app.store_key(secrets::ProviderId::openAi, "sk-test");
    app.store_key(secrets::ProviderId::groq, "gsk-test");
  }
  // One piece of text followed by the completed event: a stream that ends normally.
  void reply(const std::string& text) {
    server.answer(test::kResponses, test::sse_answer({test::responses_delta(text), test::responses_completed()}));
  }
  // Leaves the language out of the arguments when none is given, which the command takes as
  // Indonesian.
  CommandAnswer ask(std::optional<std::string> language = std::nullopt, nlohmann::json profile = profile_json()) {
    nlohmann::json arguments{{"profile", std::move(profile)}};
    if (language) arguments["language"] = *language;
    return app.call("profile_questions", arguments);
  }
  // Has to be declared before the application, whose initialiser reads the server's origin;
  // members are built in the order of declaration. Both providers share this one origin and are
  // told apart by their paths.
  test::FakeAiServer server;
  test::SettingsApp app{secrets::ProviderOrigins{server.openai_origin(), server.openai_origin()}};
};

TEST_F(ProfileQuestions, AsksInTheChosenLanguageWithTheProfileAsData) {
  reply("\n1. What did you build?");
  // The leading line break survives: text that is accepted is passed on untrimmed.
  EXPECT_EQ(ask(), (CommandAnswer{CommandAnswer::Kind::Json, R"("\n1. What did you build?")"}));
  reply("1. x");
  ASSERT_EQ(ask("en-US").kind, CommandAnswer::Kind::Json);
  const auto requests = server.requests(test::kResponses);
  ASSERT_EQ(requests.size(), 2u);
  const auto indonesian = nlohmann::json::parse(requests[0].body);
  EXPECT_NE(indonesian["instructions"].get<std::string>().find("three short, specific questions in Indonesian about"),
            std::string::npos);
  // The profile travels as JSON in the input, apart from the instructions. The resume entry holds
  // the digest "Go" and not the full content "CV".
  EXPECT_EQ(indonesian["input"][0]["content"],
            R"({"job":"","knownAnswers":"I led X.","resume":"Go","role":"Engineer"})");
  EXPECT_EQ(indonesian["reasoning"]["effort"], "low");
  EXPECT_EQ(indonesian["max_output_tokens"], 500);
  EXPECT_EQ(indonesian["model"], "gpt-6-luna");
  EXPECT_NE(nlohmann::json::parse(requests[1].body)["instructions"].get<std::string>().find("questions in English"),
            std::string::npos);

  // Only the exact language tag counts: en-GB is not taken as a form of English.
  EXPECT_EQ(ask("en-GB"),
            (CommandAnswer{CommandAnswer::Kind::Failure, R"({"code":"Validation","messageId":"error.internal"})"}));
  auto large = profile_json();
  // At four letters to a token this digest comes to 1501 tokens, and the command refuses it
  // instead of shortening it.
  large["resumeDigest"] = std::string(6004, 'r');
  EXPECT_EQ(
      ask(std::nullopt, large),
      (CommandAnswer{
          CommandAnswer::Kind::Failure,
          R"({"code":"Validation","messageId":"error.internal","details":"Ringkas konteks sebelum meminta pertanyaan AI."})"}));
  // Still the two requests from above, so both refusals came before anything was sent.
  EXPECT_EQ(server.requests(test::kResponses).size(), 2u);
}

TEST_F(ProfileQuestions, RepliesAreCappedAndMustHoldText) {
  // 8000 characters is the last length accepted; one more fails the whole reply, which is not cut
  // to fit.
  reply(std::string(8000, 'q'));
  EXPECT_EQ(ask().kind, CommandAnswer::Kind::Json);
  reply(std::string(8001, 'q'));
  EXPECT_EQ(ask(), failure("ResponseTooLong"));
  reply(" \n\t");
  EXPECT_EQ(ask(), failure("EmptyResponse", "AI tidak mengembalikan pertanyaan. Coba kembali."));

  set_question_time_limit_for_testing(200ms);
  // The stream sends a first piece and then stays open, so only the time limit can end it. The
  // piece already received is dropped.
  server.answer(test::kResponses, test::sse_answer({test::responses_delta("1.")}, test::FakeAnswer::End::Hold));
  EXPECT_EQ(ask(), failure("Timeout", "Permintaan pertanyaan melewati batas waktu. Coba kembali."));
  set_question_time_limit_for_testing(std::nullopt);
}

TEST_F(ProfileQuestions, AModelConfigurationThatDoesNotReadIsAnInternalFailure) {
  ai::set_model_config_for_testing("[stt\n");
  EXPECT_EQ(ask(),
            (CommandAnswer{CommandAnswer::Kind::Failure, R"({"code":"Internal","messageId":"error.internal"})"}));
  // The override would otherwise reach later tests, whose questions would all fail.
  ai::set_model_config_for_testing(std::nullopt);
  EXPECT_TRUE(server.requests(test::kResponses).empty());
}

TEST_F(ProfileQuestions, GroqAndTheManagedRoute) {
  app.db.exec(R"(INSERT INTO settings(key, value) VALUES ('app_preferences', '{"answerProvider":"groq"}'))");
  server.answer(test::kGroqChatCompletions, test::sse_answer({test::chat_delta("1. y"), test::sse_done()}));
  EXPECT_EQ(ask().body, R"("1. y")");
  const auto body = nlohmann::json::parse(server.requests(test::kGroqChatCompletions).at(0).body);
  EXPECT_EQ(body["model"], "openai/gpt-oss-20b");
  EXPECT_EQ(body["max_completion_tokens"], 500);
  // In the chat form the profile data is the second message, where the other provider has it first
  // in the input.
  EXPECT_EQ(body["messages"][1]["content"], R"({"job":"","knownAnswers":"I led X.","resume":"Go","role":"Engineer"})");
}

// The managed route, as a signed-in user of the service.
class ManagedProfileQuestions : protected test::WithManagedService, public ProfileQuestions {
 protected:
  // The base set-up still stores both provider keys, so the test can show that managed access
  // leaves them unused.
  void SetUp() override {
    ProfileQuestions::SetUp();
    app.db.exec(R"(INSERT INTO settings(key, value) VALUES ('assistant_config', '{"accessMode":"managedPreview"}'))");
  }
  // Base classes are built before members, so the service and the application's store are both
  // ready here. The account is not yet known to the application; the test adds it.
  std::shared_ptr<account::AccountState> account = test::signed_in_account(service, app.store);
};

TEST_F(ManagedProfileQuestions, AskTheServiceWithThePrimaryModel) {
  // Without an account state the route is not configured.
  EXPECT_EQ(ask(), (CommandAnswer{CommandAnswer::Kind::Failure,
                                  lib::app_error_json(lib::account_error(lib::ErrorKind::Configuration)).dump()}));
  // From here on the same call succeeds, so the account state was all that it lacked.
  app.app->states().add(account);
  service.state().answer_pieces = {"1. What", " did you lead?"};
  // The pieces are joined with nothing between them.
  EXPECT_EQ(ask(), (CommandAnswer{CommandAnswer::Kind::Json, R"("1. What did you lead?")"}));
  const auto sent = service.requests("/v1/ai/answers");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer " + service.access_tokens().back());
  const auto body = nlohmann::json::parse(sent[0].body);
  EXPECT_NE(body["instructions"].get<std::string>().find("three short, specific questions in Indonesian"),
            std::string::npos);
  EXPECT_EQ(body["messages"][0]["content"], R"({"job":"","knownAnswers":"I led X.","resume":"Go","role":"Engineer"})");
  EXPECT_TRUE(server.requests(test::kResponses).empty());
  EXPECT_TRUE(server.requests(test::kGroqChatCompletions).empty());

  // The service's refusals and its readiness arrive as their errors; nothing more is sent.
  service.answer("/v1/ai/answers", test::managed_error(401, "UNAUTHORIZED"));
  EXPECT_EQ(ask(), (CommandAnswer{CommandAnswer::Kind::Failure,
                                  R"({"code":"Unauthorized","messageId":"error.unauthorized"})"}));
  service.state().capabilities["aiEnabled"] = false;
  EXPECT_EQ(nlohmann::json::parse(ask().body)["code"], "ManagedUnavailable");
  // The first answer and the 401 make two. With the AI capability off the command stops before it
  // sends a third.
  EXPECT_EQ(service.requests("/v1/ai/answers").size(), 2u);
}

}  // namespace
}  // namespace parlune::profile
