/*
 * Drives structured_completion_task against a local fake server and checks the request it sends,
 * the typed answer it decodes and the error it gives for each kind of failure. A test first queues
 * an answer on the server, then calls ask, and may read back the recorded requests. The task
 * builds a non-streaming request with a JSON schema, checks the envelope and finish reason, then
 * decodes the message content into the requested type. Refused input and an already cancelled
 * token must end the call before anything is sent.
 */
#include "ai/llm/openai/structured_completion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>

#include "practice/practice_questions_record.h"
#include "support/fake_ai_server.h"

namespace parlune::ai::llm {
namespace {

using practice::FollowUp;
using practice::Questions;
using test::FakeAiServer;
using test::FakeAnswer;
using ::testing::ElementsAre;

const nlohmann::json kSchema = nlohmann::json::parse(R"({"type":"object","required":["questions"],
    "properties":{"questions":{"type":"array","items":{"type":"string"}}},"additionalProperties":false})");

// Builds a chat completion envelope with a single choice. The content is a JSON value and not a
// string, so that a test can pass nullptr to get a null content; a structured answer goes in as
// text that is itself JSON.
nlohmann::json completion(const nlohmann::json& content, const nlohmann::json& finish_reason = "stop") {
  return {
      {"id", "chatcmpl-9"},
      {"object", "chat.completion"},
      {"choices",
       {{{"index", 0}, {"message", {{"role", "assistant"}, {"content", content}}}, {"finish_reason", finish_reason}}}}};
}

ChatRequest practice_request() {
  ChatRequest request;
  request.instructions = "Write interview questions.";
  request.messages = {{"user", "Backend, two questions"}};
  request.model = "openai/gpt-oss-20b";
  request.max_output_tokens = 600;
  return request;
}

// GoogleTest makes a new fixture for each test, so queued answers and recorded requests do not
// carry over and at(0) is the first request of that test.
class StructuredCompletion : public ::testing::Test {
 protected:
  // The last argument matters: a provider built without it is refused by the task, as
  // RefusesAStreamingProviderOrImagesBeforeReadingTheKey shows.
  OpenAiChatProvider text_only() { return OpenAiChatProvider(key_access(server.groq_origin(), "gsk"), "m", {}, true); }

  // The token is taken by value, yet cancelling the caller's token must reach this copy;
  // CancelWhileWaiting depends on that.
  Result<Questions, ProviderError> ask(const ChatRequest& request = practice_request(),
                                       rt::CancellationToken token = {}) {
    return structured_completion_task<Questions>(text_only(), request, kSchema, token);
  }

  FakeAiServer server;
};

TEST_F(StructuredCompletion, SendsTheSchemaAndReadsTheAnswer) {
  server.answer(test::kGroqChatCompletions,
                test::json_answer(completion(R"({"questions":["Why Go?","What is a mutex?"]})")));
  auto questions = ask();
  ASSERT_TRUE(questions) << display(questions.error());
  EXPECT_THAT(questions->questions, ElementsAre("Why Go?", "What is a mutex?"));

  const auto sent = server.requests(test::kGroqChatCompletions).at(0);
  EXPECT_EQ(sent.header("Authorization"), "Bearer gsk");
  // The match is exact, so an extra field in the body fails the test as much as a lost one. The
  // request's max_output_tokens setting travels under the key max_completion_tokens.
  EXPECT_THAT(test::body_keys(sent), ElementsAre("max_completion_tokens", "messages", "model", "reasoning_effort",
                                                 "response_format", "stream"));
  const auto body = nlohmann::json::parse(sent.body);
  EXPECT_EQ(body["messages"], nlohmann::json::parse(R"([{"role":"system","content":"Write interview questions."},
      {"role":"user","content":"Backend, two questions"}])"));
  // practice_request leaves the effort unset, so "low" is the default that the task fills in.
  EXPECT_EQ(body["reasoning_effort"], "low");
  EXPECT_EQ(body["stream"], false);
  EXPECT_EQ(body["response_format"],
            (nlohmann::json{{"type", "json_schema"},
                            {"json_schema", {{"name", "interview_practice"}, {"strict", true}, {"schema", kSchema}}}}));
}

// The answer has the shape of FollowUp and not that of kSchema, and still succeeds: the schema is
// sent along, while the template type decides how the answer is decoded. A null question is a
// valid answer and reads as nullopt.
TEST_F(StructuredCompletion, UsesTheRequestedReasoningEffort) {
  server.answer(test::kGroqChatCompletions, test::json_answer(completion(R"({"question":null})")));
  auto request = practice_request();
  request.reasoning_effort = "medium";
  auto follow_up = structured_completion_task<FollowUp>(text_only(), request, kSchema, {});
  ASSERT_TRUE(follow_up) << display(follow_up.error());
  EXPECT_EQ(follow_up->question, std::nullopt);
  EXPECT_EQ(nlohmann::json::parse(server.requests(test::kGroqChatCompletions).at(0).body)["reasoning_effort"],
            "medium");
}

struct Failure {
  const char* name;
  FakeAnswer answer;
  ProviderError error;
};
void PrintTo(const Failure& f, std::ostream* out) { *out << f.name; }

// The base fixture already derives from testing::Test, so only the parameter interface is added
// here. TestWithParam would bring in a second Test base.
class StructuredCompletionFailure : public StructuredCompletion, public ::testing::WithParamInterface<Failure> {};

TEST_P(StructuredCompletionFailure, CarriesItsOwnMessage) {
  server.answer(test::kGroqChatCompletions, GetParam().answer);
  auto result = ask();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), GetParam().error);
}

const auto kBad = [](const char* message) { return ProviderError::bad_response(message); };

// The first row carries content of the right shape, so its error shows that the finish reason
// counts before the content. Null content has no text, whereas "" has text that does not match.
// The 429 row sends retry-after 30 but expects nullopt: the delay is not passed on. A connection
// dropped inside the body is a network error, not a bad envelope. The lambda at the end makes test
// names, so each name must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, StructuredCompletionFailure,
    ::testing::Values(
        Failure{"CutByLength", test::json_answer(completion(R"({"questions":[]})", "length")),
                kBad("Structured completion did not finish")},
        Failure{"NoChoices", test::json_answer({{"choices", nlohmann::json::array()}}),
                kBad("Structured completion did not finish")},
        Failure{"NullContent", test::json_answer(completion(nullptr)), kBad("Structured completion has no text")},
        Failure{"EmptyContent", test::json_answer(completion("")),
                kBad("Structured completion did not match the expected format")},
        Failure{"WrongShape", test::json_answer(completion(R"({"items":[]})")),
                kBad("Structured completion did not match the expected format")},
        Failure{"NotJson", FakeAnswer{.pieces = {"upstream error"}}, kBad("Invalid structured completion envelope")},
        Failure{"Status401", test::status_answer(401), ProviderError::unauthorized()},
        Failure{"Status403", test::status_answer(403), ProviderError::unauthorized()},
        Failure{"Status404", test::status_answer(404), ProviderError::model_unavailable()},
        Failure{"Status429", test::status_answer(429, {{"retry-after", "30"}}),
                ProviderError::rate_limited(std::nullopt)},
        Failure{"Status500", test::status_answer(500), kBad("Provider returned HTTP 500")},
        Failure{"Cut", FakeAnswer{.pieces = {"{\"choices\":"}, .end = FakeAnswer::End::Drop},
                ProviderError::network("Structured completion request failed")}),
    [](const auto& info) { return info.param.name; });

TEST_F(StructuredCompletion, BodyCapIsInclusive) {
  // A valid envelope padded with white space to exactly the cap, then one byte more.
  const std::string envelope = completion(R"({"questions":["a"]})").dump();
  // Trailing white space is legal after a JSON value, so the padding alters the size and not the
  // parsed result. The subtraction is unsigned and needs an envelope shorter than the cap.
  const std::string at_cap = envelope + std::string(kMaxStructuredCompletionBytes - envelope.size(), ' ');
  // The two answers serve the two calls below in this order. The first splits the body after 1000
  // bytes, the second sends the excess byte as its own piece, so the limit has to count the sum of
  // the pieces.
  server.answer(test::kGroqChatCompletions, FakeAnswer{.pieces = {at_cap.substr(0, 1000), at_cap.substr(1000)}});
  server.answer(test::kGroqChatCompletions, FakeAnswer{.pieces = {at_cap, " "}});
  EXPECT_TRUE(ask());
  EXPECT_EQ(ask().error(), kBad("Structured completion exceeds size limit"));
}

TEST_F(StructuredCompletion, RefusesAStreamingProviderOrImagesBeforeReadingTheKey) {
  std::atomic<int> key_reads = 0;
  // Both providers are built from this access, and the lambda holds the counter by reference, so
  // key_reads totals both attempts.
  ProviderAccess counted{server.openai_origin(), [&]() -> Result<std::string, secrets::CredentialError> {
                           ++key_reads;
                           return std::string("Bearer k");
                         }};
  const auto invalid = kBad("Invalid structured completion request");
  OpenAiChatProvider streaming(counted, "m", {});
  EXPECT_EQ(structured_completion_task<Questions>(streaming, practice_request(), kSchema, {}).error(), invalid);
  auto with_image = practice_request();
  with_image.images = {"data:image/png;base64,AAAA"};
  OpenAiChatProvider text(counted, "m", {}, true);
  EXPECT_EQ(structured_completion_task<Questions>(text, with_image, kSchema, {}).error(), invalid);
  // Both refusals give the same error, so it is this count and the empty request list that prove
  // the check comes before the key is read and before any traffic.
  EXPECT_EQ(key_reads, 0);
  EXPECT_TRUE(server.peer().requests().empty());
}

TEST_F(StructuredCompletion, CredentialFailures) {
  // The inner lambda captures the error by value because it lives on in the returned provider,
  // after this parameter is gone.
  auto failing = [&](secrets::CredentialError error) {
    return OpenAiChatProvider(
        ProviderAccess{server.groq_origin(),
                       [error]() -> Result<std::string, secrets::CredentialError> { return unexpected(error); }},
        "m", {}, true);
  };
  EXPECT_EQ(
      structured_completion_task<Questions>(failing(secrets::CredentialError::no_api_key(secrets::ProviderId::groq)),
                                            practice_request(), kSchema, {})
          .error(),
      ProviderError::no_api_key(secrets::ProviderId::groq));
  // The keyring's own text, "locked", does not reach the caller, who gets a general network error.
  // A missing key keeps its own kind and the provider it belongs to.
  EXPECT_EQ(structured_completion_task<Questions>(failing(secrets::CredentialError::keyring("locked")),
                                                  practice_request(), kSchema, {})
                .error(),
            ProviderError::network("Could not read credentials"));
}

TEST_F(StructuredCompletion, CancelWhileWaiting) {
  server.answer(test::kGroqChatCompletions, FakeAnswer{.end = FakeAnswer::End::Hold});
  rt::CancellationToken token;
  // Waiting for the held stream makes the cancel land during the request rather than before it.
  // The check below is an EXPECT, so join is reached even when it fails; destroying a joinable
  // thread would terminate the program.
  std::thread canceller([&] {
    server.wait_for_held_stream();
    token.cancel();
  });
  EXPECT_EQ(ask(practice_request(), token).error(), ProviderError::cancelled());
  canceller.join();
  rt::CancellationToken fired;
  fired.cancel();
  EXPECT_EQ(ask(practice_request(), fired).error(), ProviderError::cancelled());
  // Two calls but one request: the token that had already fired stopped the second call before it
  // sent anything.
  EXPECT_EQ(server.requests(test::kGroqChatCompletions).size(), 1U);
}

}  // namespace
}  // namespace parlune::ai::llm
