/*
 * Runs OpenAiChatProvider against a FakeAiServer and checks both the requests it sends and the
 * chunks it gives back. A test queues answers with server.answer, makes a provider with openai()
 * or groq(), and lets drain() read the returned ChatStream to its end or to its error. For answers
 * that stay open, wait_for_held_stream gives the test a handle to push more pieces while the
 * stream is being read. Besides the two request forms, the tests cover the fallback model, key
 * reads started ahead of the request, time limits, cancellation and answers left unread.
 */
#include "ai/llm/openai/chat_provider.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <stdexcept>
#include <thread>
#include <vector>

#include "ai/llm/openai/answer_stream.h"
#include "rt/task_pool.h"
#include "support/fake_ai_server.h"

namespace parlune::ai::llm {
namespace {

using test::FakeAiServer;
using test::FakeAnswer;
using ::testing::ElementsAre;

struct Items {
  std::vector<ChatStreamChunk> chunks;
  std::optional<ProviderError> error;

  // The chunk that announces an attempt has no text, so leaving out empty texts gives just the
  // pieces of the answer.
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& chunk : chunks) {
      if (!chunk.text.empty()) out.push_back(chunk.text);
    }
    return out;
  }
  // One entry for each attempt begun, so two names mean that the provider switched to its
  // fallback.
  std::vector<std::string> attempts() const {
    std::vector<std::string> out;
    for (const auto& chunk : chunks) {
      if (chunk.attempt_started) out.push_back(chunk.model);
    }
    return out;
  }
};

// Takes the stream over and destroys it on return. The outer optional of an item is empty at the
// end of the stream; the inner result holds either a chunk or the error.
Items drain(ChatStream stream) {
  Items items;
  while (auto item = stream.next()) {
    if (!*item) {
      items.error = item->error();
      EXPECT_FALSE(stream.next()) << "an error item is the last one";
      break;
    }
    items.chunks.push_back(std::move(**item));
  }
  return items;
}

// An empty model leaves the choice to the provider's default, and a name given here takes its
// place.
ChatRequest question(std::string model = {}) {
  ChatRequest request;
  request.instructions = "Answer briefly.";
  request.messages = {{"user", "What is a mutex?"}};
  request.model = std::move(model);
  request.max_output_tokens = 400;
  return request;
}

class ChatClient : public ::testing::Test {
 protected:
  // Without a fallback a refused attempt is final. Progress reports are switched on because the
  // attempt and usage chunks that many tests look at are left out otherwise.
  OpenAiChatProvider openai(std::optional<std::string> fallback = std::nullopt) {
    OpenAiChatProvider provider(key_access(server.openai_origin(), "sk-a"), "gpt-6-luna", std::move(fallback));
    provider.set_report_progress(true);
    return provider;
  }
  OpenAiChatProvider groq() {
    // The last argument marks the provider as text-only: its requests take the chat completions
    // form and images are refused.
    OpenAiChatProvider provider(key_access(server.groq_origin(), "gsk-b"), "openai/gpt-oss-20b", std::nullopt, true);
    provider.set_report_progress(true);
    return provider;
  }

  // GoogleTest builds the fixture anew for each test, so queued answers and recorded requests do
  // not carry over.
  FakeAiServer server;
};

TEST_F(ChatClient, ResponsesFormStreamsTextAndUsage) {
  // The helper's 30, 4, 8 come back below as 30, 8, 4, because the last two fields of ChatUsage
  // are in the other order.
  server.answer(test::kResponses, test::sse_answer({test::responses_delta("A mutex "), test::responses_delta("locks."),
                                                    test::responses_completed(30, 4, 8)}));
  auto request = question();
  request.reasoning_effort = "minimal";
  auto items = drain(openai().stream_chat(request, {}));

  ASSERT_FALSE(items.error) << display(*items.error);
  EXPECT_THAT(items.attempts(), ElementsAre("gpt-6-luna"));
  EXPECT_THAT(items.texts(), ElementsAre("A mutex ", "locks."));
  EXPECT_EQ(items.chunks.back().usage, (ChatUsage{30, 8, 4}));
  // The model is named on each chunk, not just on the one that starts the attempt, and this
  // provider gives no finish reason.
  for (const auto& chunk : items.chunks) {
    EXPECT_EQ(chunk.model, "gpt-6-luna");
    EXPECT_EQ(chunk.finish_reason, std::nullopt);
  }
  const auto sent = server.requests(test::kResponses).at(0);
  EXPECT_EQ(sent.header("Authorization"), "Bearer sk-a");
  EXPECT_EQ(sent.header("Content-Type"), "application/json");
  EXPECT_THAT(test::body_keys(sent),
              ElementsAre("input", "instructions", "max_output_tokens", "model", "reasoning", "store", "stream"));
  // Compared as text and not as parsed JSON, so the order of the keys is fixed as well.
  EXPECT_EQ(
      sent.body,
      R"({"input":[{"content":"What is a mutex?","role":"user"}],"instructions":"Answer briefly.",)"
      R"("max_output_tokens":400,"model":"gpt-6-luna","reasoning":{"effort":"minimal"},"store":false,"stream":true})");
}

TEST_F(ChatClient, ImagesGoWithTheLastMessage) {
  // Two answers are queued because two questions follow; they are handed out in order.
  server.answer(test::kResponses, test::sse_answer({test::responses_delta("ok"), test::sse_done()}));
  server.answer(test::kResponses, test::sse_answer({test::responses_delta("ok"), test::sse_done()}));
  auto request = question("gpt-6.1-sol");
  // Put in front of the question, so the question stays last and must be the one to take the
  // image. The earlier message keeps its plain text content.
  request.messages.insert(request.messages.begin(), ChatMessage{"assistant", "Earlier."});
  request.images = {"data:image/png;base64,AAAA"};
  ASSERT_FALSE(drain(openai().stream_chat(request, {})).error);
  // With no message left to carry it, the image goes out in a user message of its own, without a
  // text part.
  request.messages.clear();
  ASSERT_FALSE(drain(openai().stream_chat(request, {})).error);

  auto sent = server.requests(test::kResponses);
  auto input = nlohmann::json::parse(sent.at(0).body)["input"];
  EXPECT_EQ(input, nlohmann::json::parse(R"([{"content":"Earlier.","role":"assistant"},
      {"content":[{"text":"What is a mutex?","type":"input_text"},
                  {"detail":"high","image_url":"data:image/png;base64,AAAA","type":"input_image"}],"role":"user"}])"));
  EXPECT_EQ(nlohmann::json::parse(sent.at(1).body)["input"], nlohmann::json::parse(R"([{"role":"user","content":
      [{"detail":"high","image_url":"data:image/png;base64,AAAA","type":"input_image"}]}])"));
  EXPECT_EQ(nlohmann::json::parse(sent.at(1).body)["model"], "gpt-6.1-sol");
  // Every object's keys in ascending order, as a dump of the parsed body has them.
  for (const auto& body : {sent.at(0).body, sent.at(1).body}) EXPECT_EQ(body, nlohmann::json::parse(body).dump());
}

TEST_F(ChatClient, ChatCompletionsFormForTheTextOnlyProvider) {
  server.answer(test::kGroqChatCompletions,
                test::sse_answer({test::chat_delta("Hi"), test::chat_usage(12, 5), test::sse_done()}));
  auto request = question();
  // The body below holds "low" although "high" is asked for here: unlike the Responses form, which
  // sent "minimal" as given, this one does not pass the caller's effort on.
  request.reasoning_effort = "high";
  auto items = drain(groq().stream_chat(request, {}));

  ASSERT_FALSE(items.error) << display(*items.error);
  EXPECT_THAT(items.texts(), ElementsAre("Hi"));
  EXPECT_EQ(items.chunks.back().usage, (ChatUsage{12, 0, 5}));
  const auto sent = server.requests(test::kGroqChatCompletions).at(0);
  EXPECT_EQ(sent.body,
            R"({"max_completion_tokens":400,"messages":[{"content":"Answer briefly.","role":"system"},)"
            R"({"content":"What is a mutex?","role":"user"}],"model":"openai/gpt-oss-20b","reasoning_effort":"low",)"
            R"("stream":true,"stream_options":{"include_usage":true}})");
}

TEST_F(ChatClient, WithoutProgressNoAttemptOrUsageChunks) {
  server.answer(test::kGroqChatCompletions,
                test::sse_answer({test::chat_delta("Hi"), test::chat_usage(12, 5), test::sse_done()}));
  // Built by hand and not with groq(), which would switch progress reports on. The service sends
  // its usage all the same, so the single chunk shows that the provider dropped it.
  OpenAiChatProvider quiet(key_access(server.groq_origin(), "gsk"), "openai/gpt-oss-20b", std::nullopt, true);
  auto items = drain(quiet.stream_chat(question(), {}));
  ASSERT_FALSE(items.error);
  ASSERT_EQ(items.chunks.size(), 1U);
  EXPECT_EQ(items.chunks[0].text, "Hi");
}

TEST_F(ChatClient, TextOnlyProviderRefusesImagesAfterTheKeyAndBeforeAnyRequest) {
  auto request = question();
  request.images = {"data:image/png;base64,AAAA"};
  auto items = drain(groq().stream_chat(request, {}));
  // The refusal comes before the attempt is announced, so not even an attempt chunk is seen.
  EXPECT_TRUE(items.chunks.empty());
  EXPECT_EQ(items.error, ProviderError::bad_response(
                             "Screen Solve menggunakan API utama; model kuota gratis ini hanya menerima teks."));
  OpenAiChatProvider keyless(ProviderAccess{server.groq_origin(),
                                            [] {
                                              return Result<std::string, secrets::CredentialError>(unexpected(
                                                  secrets::CredentialError::no_api_key(secrets::ProviderId::groq)));
                                            }},
                             "m", std::nullopt, true);
  // This request has two faults, a missing key and an image the provider cannot take. The key
  // error wins, which shows that the key is read before the images are looked at.
  EXPECT_EQ(drain(keyless.stream_chat(request, {})).error, ProviderError::no_api_key(secrets::ProviderId::groq));
  // Looks at requests to any path, so one sent in the wrong form would show too.
  EXPECT_TRUE(server.peer().requests().empty());
}

TEST_F(ChatClient, FallbackAfter404) {
  // The first answer goes to the default model and the second to the fallback, since the fake
  // hands them out in the order queued.
  server.answer(test::kResponses, test::status_answer(404));
  server.answer(test::kResponses, test::sse_answer({test::responses_delta("ok"), test::responses_completed()}));
  auto items = drain(openai("gpt-5.6-luna").stream_chat(question(), {}));
  ASSERT_FALSE(items.error);
  EXPECT_THAT(items.attempts(), ElementsAre("gpt-6-luna", "gpt-5.6-luna"));
  EXPECT_EQ(items.chunks.back().model, "gpt-5.6-luna");
  auto sent = server.requests(test::kResponses);
  ASSERT_EQ(sent.size(), 2U);
  EXPECT_EQ(nlohmann::json::parse(sent[1].body)["model"], "gpt-5.6-luna");

  // With both models missing there are two attempts and no third: the fallback is tried once and
  // its 404 ends the stream.
  server.answer(test::kResponses, test::status_answer(404));
  server.answer(test::kResponses, test::status_answer(404));
  auto twice = drain(openai("gpt-5.6-luna").stream_chat(question(), {}));
  EXPECT_THAT(twice.attempts(), ElementsAre("gpt-6-luna", "gpt-5.6-luna"));
  EXPECT_EQ(twice.error, ProviderError::model_unavailable());
}

TEST_F(ChatClient, AStartedKeyReadServesTheFirstAttemptAndTheFallbackReadsAnew) {
  // Each read of the key gives a new number, so the header of a request tells which read it came
  // from.
  std::atomic<int> reads = 0;
  OpenAiChatProvider provider(ProviderAccess{server.openai_origin(),
                                             [&reads]() -> Result<std::string, secrets::CredentialError> {
                                               return "Bearer sk-" + std::to_string(++reads);
                                             }},
                              "gpt-6-luna", "gpt-5.6-luna");
  server.answer(test::kResponses, test::status_answer(404));
  server.answer(test::kResponses, test::sse_answer({test::responses_delta("ok"), test::responses_completed()}));
  auto request = question();
  // Starts read 1 ahead of the question. The first attempt must use it up, so the fallback's
  // request has to carry read 2; a total of 2 rules out a read that was made and thrown away.
  request.authorization = provider.start_authorization();
  ASSERT_TRUE(request.authorization);
  ASSERT_FALSE(drain(provider.stream_chat(std::move(request), {})).error);
  const auto sent = server.requests(test::kResponses);
  ASSERT_EQ(sent.size(), 2U);
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer sk-1");
  EXPECT_EQ(sent[1].header("Authorization"), "Bearer sk-2");
  EXPECT_EQ(reads, 2);
}

TEST(StartedAuthorization, ReadsOnThePoolWhileTheCallerWorksAndGivesTheValueOnce) {
  rt::CancellationToken caller_done;
  // The read waits for the caller's work: were it run inline, the start would never return.
  StartedAuthorization started(ProviderAccess{"", [&]() -> Result<std::string, secrets::CredentialError> {
                                                caller_done.wait();
                                                return std::string("Bearer k");
                                              }});
  // Lets the read finish. It has to come before take(): whether the pool or the caller does the
  // read, it waits for this token.
  caller_done.cancel();
  EXPECT_EQ(started.take(), "Bearer k");
  // The value has been handed over, so a second take is empty and does not start another read.
  EXPECT_FALSE(started.take());

  // An exception thrown by the read does not reach the caller of take(). It becomes a keyring
  // error with a fixed text, and "store gone" is dropped.
  StartedAuthorization failing(ProviderAccess{
      "", []() -> Result<std::string, secrets::CredentialError> { throw std::runtime_error("store gone"); }});
  EXPECT_EQ(failing.take(), unexpected(secrets::CredentialError::keyring("Credential worker failed")));
}

// Holds every worker of the blocking pool at once until released: each has
// finished whatever it had taken from the queue before.
struct BusyBlockingPool {
  // Serves as a gate: cancelling it wakes all jobs at once.
  rt::CancellationToken release;
  std::vector<rt::TaskHandle> jobs;

  BusyBlockingPool() {
    // This must match the number of workers in the pool. With fewer jobs a worker would stay free,
    // and with more the latch would never reach zero and the constructor would hang. Four hardware
    // threads give 8 and sixteen give 16; an unknown count, reported as 0, gives 8 too.
    const std::size_t workers = std::max<std::size_t>(8, std::thread::hardware_concurrency());
    std::latch all_busy(static_cast<std::ptrdiff_t>(workers));
    for (std::size_t i = 0; i < workers; ++i) {
      jobs.push_back(rt::spawn_blocking([this, &all_busy] {
        // A job counts itself only once it runs and then holds its worker, so the latch opens when
        // the jobs are all running side by side.
        all_busy.count_down();
        release.wait();
      }));
    }
    all_busy.wait();
  }
  ~BusyBlockingPool() {
    // The jobs reach release through this, so they have to be let go and waited for before the
    // members are destroyed.
    release.cancel();
    for (auto& job : jobs) job.wait();
  }
};

// A blocking pool busy with other work must not hold up the answer's key read.
TEST(StartedAuthorization, ATakeBeforeAnyWorkerBeganReadsItself) {
  // Declared outside the block because the job left in the queue may run after the block's own
  // objects are gone.
  std::atomic<int> reads = 0;
  {
    BusyBlockingPool busy;
    StartedAuthorization started(ProviderAccess{"", [&]() -> Result<std::string, secrets::CredentialError> {
                                                  ++reads;
                                                  return std::string("Bearer k");
                                                }});
    // The workers are held until busy is destroyed, so a take that waited for the pool would hang
    // here. It has to do the read on this thread.
    EXPECT_EQ(started.take(), "Bearer k");
    EXPECT_FALSE(started.take());
  }
  BusyBlockingPool after;  // so the queued job has run: it must not read again
  EXPECT_EQ(reads, 1);
}

// The field requests is the number the server must have seen: 2 means that the fallback was asked,
// 1 that the first answer was final.
struct StatusCase {
  const char* name;
  std::vector<FakeAnswer> answers;
  bool with_fallback;
  ProviderError error;
  std::size_t requests;
};
void PrintTo(const StatusCase& c, std::ostream* out) { *out << c.name; }

class ChatClientStatus : public ChatClient, public ::testing::WithParamInterface<StatusCase> {};

// Covers the answers that end a stream with an error. The count of requests matters as much as the
// error, since both models may fail in the same way.
TEST_P(ChatClientStatus, EndsAsTheStatusSays) {
  for (const auto& answer : GetParam().answers) server.answer(test::kResponses, answer);
  auto provider = GetParam().with_fallback ? openai("fallback-model") : openai();
  EXPECT_EQ(drain(provider.stream_chat(question(), {})).error, GetParam().error);
  EXPECT_EQ(server.requests(test::kResponses).size(), GetParam().requests);
}

// A 429 that asks for 1 second fails at once even with a fallback, while one that asks for 10
// switches to the fallback, whose own 429 then ends the stream. The statuses 401, 403 and 500
// never switch, though a fallback is set in those cases. The last three cases have status 200 and
// fail while the stream is read: one has no end marker, one reports an error, and one holds a line
// over the size limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChatClientStatus,
    ::testing::Values(
        StatusCase{"RetryAfterBelowTwoFailsAtOnce",
                   {test::status_answer(429, {{"retry-after", "1"}})},
                   true,
                   ProviderError::rate_limited(1),
                   1},
        StatusCase{
            "RetryAfterTenSwitches",
            {test::status_answer(429, {{"retry-after", "10"}}), test::status_answer(429, {{"retry-after", "10"}})},
            true,
            ProviderError::rate_limited(10),
            2},
        StatusCase{
            "NoHeaderNoFallback", {test::status_answer(429)}, false, ProviderError::rate_limited(std::nullopt), 1},
        StatusCase{"Unauthorized", {test::status_answer(401)}, true, ProviderError::unauthorized(), 1},
        StatusCase{"NotFoundNoFallback", {test::status_answer(404)}, false, ProviderError::model_unavailable(), 1},
        StatusCase{"Forbidden",
                   {test::status_answer(403)},
                   true,
                   ProviderError::bad_response("Provider returned HTTP 403"),
                   1},
        StatusCase{"ServerError",
                   {test::status_answer(500)},
                   true,
                   ProviderError::bad_response("Provider returned HTTP 500"),
                   1},
        StatusCase{"EndedBeforeCompletion",
                   {test::sse_answer({test::responses_delta("a")})},
                   false,
                   ProviderError::bad_response("Response stream ended before completion"),
                   1},
        StatusCase{"MalformedEvent",
                   {test::sse_answer({"data: {\"type\":\"error\"}\n\n"})},
                   false,
                   ProviderError::bad_response("The provider could not complete the response. Retry the request."),
                   1},
        StatusCase{"OversizedEvent",
                   {test::sse_answer({"data: " + std::string(kMaxPendingSseBytes, 'x')})},
                   false,
                   ProviderError::bad_response("SSE event exceeds size limit"),
                   1}),
    [](const auto& info) { return info.param.name; });

TEST_F(ChatClient, CutStreamIsANetworkError) {
  // The connection breaks off here. That is a network error, unlike a stream that closes in good
  // order without its end marker, which is a bad response. Text read before the break has already
  // been handed out and stays valid.
  server.answer(test::kResponses, test::sse_answer({test::responses_delta("a")}, FakeAnswer::End::Drop));
  auto items = drain(openai().stream_chat(question(), {}));
  ASSERT_TRUE(items.error);
  EXPECT_EQ(items.error->kind, ProviderError::Kind::Network);
  EXPECT_THAT(items.texts(), ElementsAre("a"));
}

TEST_F(ChatClient, FirstTokenDeadlineCountsOnlyText) {
  // Only empty deltas, then silence: the first-token phase never ends.
  server.answer(test::kResponses,
                test::sse_answer({test::responses_delta(""), test::chat_delta("")}, FakeAnswer::End::Hold));
  // The second answer sends no event at all, so the deadline must also run when nothing but the
  // response has begun.
  server.answer(test::kResponses, test::sse_answer({}, FakeAnswer::End::Hold));
  auto provider = openai();
  // Shortened so that the two silent answers cost the test about 200 ms each.
  provider.set_first_token_deadline_for_testing(std::chrono::milliseconds(200));
  EXPECT_EQ(drain(provider.stream_chat(question(), {})).error, ProviderError::timeout());
  EXPECT_EQ(drain(provider.stream_chat(question(), {})).error, ProviderError::timeout());
}

TEST_F(ChatClient, TextEndsTheFirstTokenPhase) {
  server.answer(test::kResponses, test::sse_answer({test::responses_delta("early")}, FakeAnswer::End::Hold));
  auto provider = openai();
  // The limit is a third of the pause below, so a deadline that kept running after the first text
  // would end the stream.
  provider.set_first_token_deadline_for_testing(std::chrono::milliseconds(100));
  auto stream = provider.stream_chat(question(), {});
  stream.next();  // the attempt chunk
  EXPECT_EQ(stream.next()->value().text, "early");
  // The answer goes on well past the deadline: let that time pass.
  auto feed = server.wait_for_held_stream();
  // Nobody cancels this new token, so the wait is a plain pause of 300 ms.
  rt::CancellationToken().wait_for(std::chrono::milliseconds(300));
  // This text was sent long after the deadline and must still arrive, followed by a normal end.
  feed->push(test::responses_delta(" late") + test::sse_done());
  feed->finish();
  auto rest = drain(std::move(stream));
  EXPECT_FALSE(rest.error);
  EXPECT_THAT(rest.texts(), ElementsAre(" late"));
}

TEST_F(ChatClient, ALongAnswerGoesOnWhileBytesFlowAndSilenceEndsIt) {
  auto provider = openai();
  // The service below pauses five times for 100 ms, which makes 500 ms in all, but no single gap
  // comes near 300 ms. A limit on the whole answer would cut it off; a limit on silence lets it
  // through.
  provider.set_silence_limit_for_testing(std::chrono::milliseconds(300));
  // Longer in all than the limit, but never silent for that long.
  server.answer(test::kResponses, test::sse_answer({test::responses_delta("1")}, FakeAnswer::End::Hold));
  // The service paces its pieces while the answer is read: the reads send the request.
  std::jthread service([&] {
    // Waits until the request has come in and its answer is held open. The thread does this once,
    // so it leaves the second answer further down alone.
    auto feed = server.wait_for_held_stream();
    for (int piece = 2; piece <= 6; ++piece) {
      rt::CancellationToken().wait_for(std::chrono::milliseconds(100));
      feed->push(test::responses_delta(std::to_string(piece)));
    }
    feed->push(test::sse_done());
    feed->finish();
  });
  auto long_answer = drain(provider.stream_chat(question(), {}));
  EXPECT_FALSE(long_answer.error);
  EXPECT_THAT(long_answer.texts(), ElementsAre("1", "2", "3", "4", "5", "6"));

  // Nothing is pushed after this piece, so the silence limit has to end the stream. The error is
  // of kind Network, not the timeout error that a late first text gives.
  server.answer(test::kResponses, test::sse_answer({test::responses_delta("then silence")}, FakeAnswer::End::Hold));
  auto silent = drain(provider.stream_chat(question(), {}));
  ASSERT_TRUE(silent.error);
  EXPECT_EQ(silent.error->kind, ProviderError::Kind::Network);
}

TEST_F(ChatClient, CancelMidStream) {
  server.answer(test::kResponses, test::sse_answer({test::responses_delta("partial")}, FakeAnswer::End::Hold));
  rt::CancellationToken token;
  // The provider is a temporary and is gone after this statement, so the stream has to keep what
  // it needs by itself.
  auto stream = openai().stream_chat(question(), token);
  EXPECT_TRUE(stream.next()->value().attempt_started);
  EXPECT_EQ(stream.next()->value().text, "partial");
  // The service holds the answer open and sends nothing more, so the token alone can end the
  // stream. It must end with the cancelled error and no further chunk.
  token.cancel();
  auto rest = drain(std::move(stream));
  EXPECT_TRUE(rest.chunks.empty());
  EXPECT_EQ(rest.error, ProviderError::cancelled());
}

// The answer is read on the reader's thread: a wait that gives up leaves the
// rest of the answer for the next read.
TEST_F(ChatClient, AReadThatGivesUpLeavesTheRestForTheNext) {
  server.answer(test::kResponses, test::sse_answer({test::responses_delta("first")}, FakeAnswer::End::Hold));
  auto stream = openai().stream_chat(question(), {});
  EXPECT_TRUE(stream.next()->value().attempt_started);
  EXPECT_EQ(stream.next()->value().text, "first");
  // This token belongs to a single read and not to the question. Once cancelled it makes next()
  // return without an item, which here does not mean that the stream has ended.
  rt::CancellationToken given_up;
  given_up.cancel();
  EXPECT_FALSE(stream.next(given_up));
  auto feed = server.wait_for_held_stream();
  // Sent after the read that gave up; it must neither be lost nor be taken for an error.
  feed->push(test::responses_delta(" second") + test::sse_done());
  feed->finish();
  auto rest = drain(std::move(stream));
  EXPECT_FALSE(rest.error);
  EXPECT_THAT(rest.texts(), ElementsAre(" second"));
}

TEST_F(ChatClient, AnAnswerLeftMidwayIsDrainedAfterItsProviderHasGone) {
  // The drain runs on after the provider, its client and the reader are gone:
  // it must still have the connection pool it reads through.
  server.answer(test::kResponses, test::sse_answer({test::responses_delta("first")}, FakeAnswer::End::Hold));
  {
    // Reads the attempt and the first text, then leaves the block with the answer unfinished,
    // which destroys the stream.
    auto stream = openai().stream_chat(question(), {});
    EXPECT_TRUE(stream.next()->value().attempt_started);
    EXPECT_EQ(stream.next()->value().text, "first");
  }
  auto feed = server.wait_for_held_stream();
  // Pushed when no reader is left, so it is the drain that takes in this rest and sees the end of
  // the answer.
  feed->push(test::responses_delta(" second") + test::sse_done());
  feed->finish();
  server.answer(test::kResponses, test::sse_answer({test::responses_delta("again"), test::responses_completed()}));
  // A new question must get its own answer, with nothing of " second" left over from the one
  // before.
  EXPECT_THAT(drain(openai().stream_chat(question(), {})).texts(), ElementsAre("again"));
}

TEST_F(ChatClient, CancelledBeforeTheStart) {
  rt::CancellationToken token;
  // Cancelled before the question is asked, so the stream gives the cancelled error and the server
  // must not see a request.
  token.cancel();
  EXPECT_EQ(drain(openai().stream_chat(question(), token)).error, ProviderError::cancelled());
  EXPECT_TRUE(server.peer().requests().empty());
}

}  // namespace
}  // namespace parlune::ai::llm
