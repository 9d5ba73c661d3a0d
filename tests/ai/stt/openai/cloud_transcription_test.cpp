/*
 * Runs the cloud transcription provider against a local fake server and checks both sides of the
 * exchange. A test queues one answer per call, sends a small WAV request, then inspects the result
 * and often the multipart form the server received. Answers arrive either as one JSON body or,
 * when a sink is given and the model allows it, as a stream of events that feeds partial texts to
 * the sink. Failures, size limits, cancellation and time-outs are each matched to an exact
 * ProviderError.
 */
#include "ai/stt/openai/cloud_transcription.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "audio/wav.h"
#include "support/fake_ai_server.h"

namespace parlune::ai::stt {
namespace {

using secrets::ProviderId;
using test::FakeAiServer;
using test::FakeAnswer;
using ::testing::ElementsAre;

// duration_ms is set by hand and not derived from the samples. At 2500 ms the transcript filter
// doesn't apply its short-segment rule, so a test of that rule has to lower it.
TranscriptionRequest speech_request() {
  std::vector<float> samples(16000, 0.25F);
  TranscriptionRequest request;
  request.wav = std::make_shared<const std::vector<std::uint8_t>>(audio::encode_wav(samples));
  request.duration_ms = 2500;
  request.source = audio::CaptureKind::Mic;
  return request;
}

// Collects what the sink receives.
struct Partials {
  std::mutex mutex;
  std::vector<std::string> texts;
  // The returned function captures this, so the Partials object has to outlive the call that uses
  // it. Tests read texts without the lock, after the call has returned.
  PartialTranscriptSink sink() {
    return [this](std::string text) {
      std::lock_guard lock(mutex);
      texts.push_back(std::move(text));
    };
  }
};

class CloudTranscription : public ::testing::Test {
 protected:
  // Picks the fake origin that belongs to the provider id, so a request sent to the wrong
  // service's path would not find its queued answer.
  CloudTranscriptionProvider provider(std::string model, ProviderId id = ProviderId::openAi) {
    const std::string origin = id == ProviderId::groq ? server.groq_origin() : server.openai_origin();
    return CloudTranscriptionProvider(key_access(origin, "sk-test"), std::move(model), id);
  }

  FakeAiServer server;
};

TEST_F(CloudTranscription, SendsTheFormInOrderAndReadsConfidenceValues) {
  // Two segments with different values show how the confidences are combined. The second has no
  // id, which must not matter.
  server.answer(test::kOpenAiTranscriptions,
                test::json_answer({{"text", "  halo semua "},
                                   {"segments",
                                    {{{"avg_logprob", -0.2}, {"no_speech_prob", 0.1}, {"id", 0}},
                                     {{"avg_logprob", -0.6}, {"no_speech_prob", 0.7}}}}}));
  auto request = speech_request();
  // The padding must be gone from the form, where the part is just "id".
  request.language = "  id ";
  request.context = "Backend interview";
  request.glossary_terms = {"Kubernetes", "gRPC"};

  auto result = provider("gpt-transcribe").transcribe(request, {});

  ASSERT_TRUE(result) << display(result.error());
  // A no-speech value of 0.7 would drop a stock phrase, but this text isn't one, so it is merely
  // trimmed.
  EXPECT_EQ(result->text, "halo semua");
  // The mean of the segments: (-0.2 + -0.6) / 2 = -0.4.
  EXPECT_FLOAT_EQ(*result->avg_logprob, -0.4F);
  // The highest segment value, not the mean, which would be 0.4.
  EXPECT_FLOAT_EQ(*result->no_speech_prob, 0.7F);
  EXPECT_EQ(result->source, audio::CaptureKind::Mic);
  EXPECT_EQ(result->engine, TranscriptionEngine::openAi);
  auto received = server.requests(test::kOpenAiTranscriptions);
  ASSERT_EQ(received.size(), 1U);
  const auto& sent = received[0];
  EXPECT_EQ(sent.header("Authorization"), "Bearer sk-test");
  // ElementsAre checks the order too, and that no other part was sent.
  EXPECT_THAT(test::part_names(sent), ElementsAre("file", "model", "languages[]", "prompt"));
  EXPECT_EQ(sent.parts[0].filename, "audio.wav");
  EXPECT_EQ(sent.parts[0].content_type, "audio/wav");
  EXPECT_EQ(sent.parts[0].content, std::string(request.wav->begin(), request.wav->end()));
  EXPECT_EQ(test::part(sent, "model"), "gpt-transcribe");
  EXPECT_EQ(test::part(sent, "languages[]"), "id");
  // Context and glossary share one prompt part: the context gets a full stop, and the terms follow
  // on their own line, joined by commas.
  EXPECT_EQ(test::part(sent, "prompt"), "Backend interview. \nGlossary: Kubernetes, gRPC");
}

// parts lists the expected form names in order. Whether the call should stream is read from it, by
// the presence of "stream".
struct FormCase {
  const char* name;
  ProviderId provider;
  std::string model;
  bool with_sink;
  std::optional<std::string> language;
  std::vector<std::string> parts;
};
void PrintTo(const FormCase& c, std::ostream* out) { *out << c.name; }

// Joins the existing fixture with a parameter, so these cases reuse its server and provider
// helper.
class CloudTranscriptionForm : public CloudTranscription, public ::testing::WithParamInterface<FormCase> {};

TEST_P(CloudTranscriptionForm, NamesItsParts) {
  const FormCase& c = GetParam();
  const auto path = c.provider == ProviderId::groq ? test::kGroqTranscriptions : test::kOpenAiTranscriptions;
  server.answer(path, test::json_answer({{"text", "Selamat pagi semuanya"}}));
  auto request = speech_request();
  request.language = c.language;
  Partials partials;
  auto cloud = provider(c.model, c.provider);
  auto result =
      c.with_sink ? cloud.transcribe_with_partials(request, {}, partials.sink()) : cloud.transcribe(request, {});
  // A form asking for a stream gets this JSON answer, which the stream reader refuses.
  const bool streamed = std::find(c.parts.begin(), c.parts.end(), "stream") != c.parts.end();
  // Success therefore tells the two paths apart: the plain path accepts the JSON body and the
  // streaming path rejects it.
  EXPECT_EQ(result.has_value(), !streamed);
  ASSERT_EQ(server.requests(path).size(), 1U);
  EXPECT_EQ(test::part_names(server.requests(path)[0]), c.parts);
  // No partial text may be reported on either path, not even when a sink was passed.
  EXPECT_TRUE(partials.texts.empty());
}

// Streaming needs a sink, the OpenAI provider and an exact model id; a longer id that merely
// starts the same way doesn't stream. The language part is looser: gpt-transcribe-x still gets
// "languages[]", while Groq gets "language". A blank language adds no part at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, CloudTranscriptionForm,
    ::testing::Values(
        FormCase{
            "GroqNeverStreams", ProviderId::groq, "whisper-large-v3-turbo", true, "id", {"file", "model", "language"}},
        FormCase{"ExactStreamingModel", ProviderId::openAi, "gpt-4o-transcribe", true, {}, {"file", "model", "stream"}},
        FormCase{"LongerIdDoesNotStream", ProviderId::openAi, "gpt-4o-transcribe-2", true, {}, {"file", "model"}},
        FormCase{"NoSinkNoStream", ProviderId::openAi, "gpt-transcribe", false, {}, {"file", "model"}},
        FormCase{"LanguagesForEveryGptTranscribeId",
                 ProviderId::openAi,
                 "gpt-transcribe-x",
                 true,
                 "en",
                 {"file", "model", "languages[]"}},
        FormCase{"BlankLanguageIsLeftOut", ProviderId::openAi, "whisper-1", false, "  ", {"file", "model"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(CloudTranscription, GroqGoesUnderItsPrefixAndTrailingSlashesAreDropped) {
  server.answer(test::kGroqTranscriptions, test::json_answer({{"text", "Apa kabar hari ini"}}));
  // Built directly rather than through provider(), because the origin needs the extra slashes. If
  // they stayed in the address, the request would miss the path that the answer is queued under.
  CloudTranscriptionProvider groq(key_access(server.groq_origin() + "//", "gsk"), "whisper-large-v3-turbo",
                                  ProviderId::groq);
  auto result = groq.transcribe(speech_request(), {});
  ASSERT_TRUE(result) << display(result.error());
  EXPECT_EQ(result->engine, TranscriptionEngine::groq);
  EXPECT_EQ(groq.engine(), TranscriptionEngine::groq);
  EXPECT_EQ(server.requests(test::kGroqTranscriptions).size(), 1U);
}

// One server answer and the exact error it must become.
struct Failure {
  const char* name;
  FakeAnswer answer;
  ProviderError error;
};
void PrintTo(const Failure& f, std::ostream* out) { *out << f.name; }

class CloudTranscriptionFailure : public CloudTranscription, public ::testing::WithParamInterface<Failure> {};

TEST_P(CloudTranscriptionFailure, MapsTheAnswer) {
  server.answer(test::kOpenAiTranscriptions, GetParam().answer);
  auto result = provider("whisper-1").transcribe(speech_request(), {});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), GetParam().error);
}

// 401, 404 and 429 have errors of their own, and other statuses keep their number in the message.
// A Retry-After in seconds is passed on, but one given as a date yields a rate limit without a
// delay. Valid JSON without a text field fails just like a body that isn't JSON.
INSTANTIATE_TEST_SUITE_P(
    Cases, CloudTranscriptionFailure,
    ::testing::Values(
        Failure{"Status401", test::status_answer(401), ProviderError::unauthorized()},
        Failure{"Status404", test::status_answer(404), ProviderError::model_unavailable()},
        Failure{"Status429", test::status_answer(429, {{"retry-after", "12"}}), ProviderError::rate_limited(12)},
        Failure{"Status429Date", test::status_answer(429, {{"Retry-After", "Wed, 21 Oct 2015 07:28:00 GMT"}}),
                ProviderError::rate_limited(std::nullopt)},
        Failure{"Status403", test::status_answer(403), ProviderError::bad_response("Provider returned HTTP 403")},
        Failure{"Status500", test::status_answer(500), ProviderError::bad_response("Provider returned HTTP 500")},
        Failure{"NotJson", FakeAnswer{.pieces = {"<html>"}},
                ProviderError::bad_response("failed to parse OpenAI transcription response")},
        Failure{"NoText", test::json_answer({{"segments", nlohmann::json::array()}}),
                ProviderError::bad_response("failed to parse OpenAI transcription response")}),
    [](const auto& info) { return info.param.name; });

TEST_F(CloudTranscription, NullSegmentsFallBackToTheTextOnly) {
  // A null where a list is expected must not fail the parse. It leaves both confidence values
  // unset.
  server.answer(test::kOpenAiTranscriptions, test::json_answer({{"text", "halo"}, {"segments", nullptr}}));
  auto request = speech_request();
  auto result = provider("whisper-1").transcribe(request, {});
  ASSERT_TRUE(result) << display(result.error());
  EXPECT_EQ(*result,
            (TranscriptionResult{"halo", std::nullopt, std::nullopt, request.source, TranscriptionEngine::openAi}));
}

TEST_F(CloudTranscription, TheFilterSeesTheSegmentDuration) {
  server.answer(test::kOpenAiTranscriptions, test::json_answer({{"text", "Thank you."}}));
  auto request = speech_request();
  // With the default 2500 ms the filter would keep this phrase; 1500 ms makes it drop it. The call
  // still succeeds, so callers have to expect an empty text.
  request.duration_ms = 1500;
  auto result = provider("whisper-1").transcribe(request, {});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->text, "");
}

TEST_F(CloudTranscription, StreamReportsTheGrowingTextOncePerChunk) {
  // The first chunk holds two deltas, the second one delta, and the third only the done event.
  server.answer(test::kOpenAiTranscriptions,
                test::sse_answer({test::transcript_delta("Hel") + test::transcript_delta("lo"),
                                  test::transcript_delta(" there"), test::transcript_done("Hello there")}));
  Partials partials;
  auto result = provider("gpt-4o-mini-transcribe").transcribe_with_partials(speech_request(), {}, partials.sink());
  ASSERT_TRUE(result) << display(result.error());
  EXPECT_EQ(result->text, "Hello there");
  EXPECT_EQ(result->avg_logprob, std::nullopt);
  // Each partial is the whole text so far, not the new piece. "Hel" is never reported alone
  // because "lo" came in the same chunk, and the done event adds no report.
  EXPECT_THAT(partials.texts, ElementsAre("Hello", "Hello there"));
  EXPECT_EQ(test::part(server.requests(test::kOpenAiTranscriptions)[0], "stream"), "true");
}

TEST_F(CloudTranscription, StreamReturnsAfterTheDoneChunkWithoutWaitingForMore) {
  // The stream stays open after the done event: the client must not wait for it.
  server.answer(test::kOpenAiTranscriptions,
                test::sse_answer({test::transcript_done("Selamat datang semuanya")}, FakeAnswer::End::Hold));
  Partials partials;
  // This returns only if the done event itself ends the read.
  auto result = provider("gpt-transcribe").transcribe_with_partials(speech_request(), {}, partials.sink());
  ASSERT_TRUE(result) << display(result.error());
  EXPECT_EQ(result->text, "Selamat datang semuanya");
}

TEST_F(CloudTranscription, StreamFailures) {
  // Three answers are queued and used in order by the three calls below: a clean end without a
  // done event, a dropped connection, and a delta after done.
  server.answer(test::kOpenAiTranscriptions, test::sse_answer({test::transcript_delta("Hel")}));
  server.answer(test::kOpenAiTranscriptions, test::sse_answer({test::transcript_delta("Hel")}, FakeAnswer::End::Drop));
  server.answer(test::kOpenAiTranscriptions,
                test::sse_answer({test::transcript_done("a") + test::transcript_delta("b")}));
  // The same provider object serves all three calls, so a failed stream must not affect the next
  // one.
  auto cloud = provider("gpt-transcribe");
  Partials partials;
  const auto incomplete = ProviderError::bad_response("Invalid or incomplete transcription stream");
  EXPECT_EQ(cloud.transcribe_with_partials(speech_request(), {}, partials.sink()).error(), incomplete);
  // A broken connection is a network error, whereas a stream that ends too early or continues
  // after done is a bad response.
  EXPECT_EQ(cloud.transcribe_with_partials(speech_request(), {}, partials.sink()).error(),
            ProviderError::network("Transcription stream interrupted"));
  EXPECT_EQ(cloud.transcribe_with_partials(speech_request(), {}, partials.sink()).error(), incomplete);
}

TEST_F(CloudTranscription, AWholeAnswerIsReadOnlyUpToItsLimit) {
  // A body announced as 3 GiB: the read stops once it passes the limit, and
  // so does the memory it takes.
  FakeAnswer huge;
  // The shift is done in size_t, since 3 << 30 doesn't fit in a 32-bit int.
  huge.length = std::size_t{3} << 30;
  // Just 4 MiB are really sent before the connection drops. The limit must be passed within them,
  // or the call would end with a different error.
  huge.pieces.assign(4, std::string(1 << 20, ' '));
  huge.end = FakeAnswer::End::Drop;
  server.answer(test::kOpenAiTranscriptions, huge);
  EXPECT_EQ(provider("whisper-1").transcribe(speech_request(), {}).error(),
            ProviderError::bad_response("Transcription response exceeds size limit"));
  // A body of exactly the limit ({"text":"…"} around the text) is read as usual.
  server.answer(test::kOpenAiTranscriptions,
                test::json_answer({{"text", std::string(kMaxTranscriptionBodyBytes - 11, 'a')}}));
  // The wrapper {"text":""} is 11 bytes, so with the text 11 bytes short of the limit the body
  // lands exactly on it. This guards against an off-by-one in the check.
  const auto at_limit = provider("whisper-1").transcribe(speech_request(), {});
  EXPECT_TRUE(at_limit) << display(at_limit.error());
}

TEST_F(CloudTranscription, CredentialFailuresSendNothing) {
  // The second member is the function that looks up the key. Here it returns an error, so the call
  // has to stop before any request is made.
  auto no_key = ProviderAccess{server.openai_origin(), [] {
                                 return Result<std::string, secrets::CredentialError>(
                                     unexpected(secrets::CredentialError::no_api_key(ProviderId::openAi)));
                               }};
  auto keyring = ProviderAccess{server.openai_origin(), [] {
                                  return Result<std::string, secrets::CredentialError>(
                                      unexpected(secrets::CredentialError::keyring("store locked")));
                                }};
  EXPECT_EQ(
      CloudTranscriptionProvider(no_key, "whisper-1", ProviderId::openAi).transcribe(speech_request(), {}).error(),
      ProviderError::no_api_key(ProviderId::openAi));
  // A missing key keeps its own error, but a failure of the key store is reported as a network
  // error with its message prefixed.
  EXPECT_EQ(
      CloudTranscriptionProvider(keyring, "whisper-1", ProviderId::openAi).transcribe(speech_request(), {}).error(),
      ProviderError::network("keyring error: store locked"));
  // Looks at all requests the server received, not just those on one path.
  EXPECT_TRUE(server.peer().requests().empty());
}

TEST_F(CloudTranscription, CancelledBeforeTheStartSendsNothing) {
  rt::CancellationToken token;
  // Cancelled before the call, so no answer is queued: the request must never leave.
  token.cancel();
  EXPECT_EQ(provider("whisper-1").transcribe(speech_request(), token).error(), ProviderError::cancelled());
  EXPECT_TRUE(server.peer().requests().empty());
}

TEST_F(CloudTranscription, CancelMidStream) {
  // The held stream never ends by itself, so only the cancellation can finish this call.
  server.answer(test::kOpenAiTranscriptions, test::sse_answer({test::transcript_delta("Hel")}, FakeAnswer::End::Hold));
  rt::CancellationToken token;
  // The sink runs on the call's thread as the first delta arrives.
  auto result = provider("gpt-transcribe").transcribe_with_partials(speech_request(), token, [&](std::string) {
    token.cancel();
  });
  EXPECT_EQ(result.error(), ProviderError::cancelled());
}

TEST_F(CloudTranscription, TheExchangeLimitCutsAHeldBody) {
  // The head came: the limit then ends the read of the whole body (a read
  // failure), or the stream (a time-out).
  auto client = std::make_shared<const net::HttpClient>(
      net::ClientOptions{.timeouts = {.total = std::chrono::milliseconds(200)}});
  // Passes its own HTTP client with a total limit of 200 ms, where the other tests leave that
  // argument out.
  CloudTranscriptionProvider cloud(key_access(server.openai_origin(), "k"), "gpt-transcribe", ProviderId::openAi,
                                   client);
  server.answer(test::kOpenAiTranscriptions, test::sse_answer({}, FakeAnswer::End::Hold));
  // The same held answer gives two different errors: this call has no sink and reads a whole body,
  // while the one below reads a stream. Callers that check for timeout() see it only from the
  // streaming path here.
  EXPECT_EQ(cloud.transcribe(speech_request(), {}).error(), ProviderError::network("request timed out"));
  server.answer(test::kOpenAiTranscriptions, test::sse_answer({}, FakeAnswer::End::Hold));
  Partials partials;
  EXPECT_EQ(cloud.transcribe_with_partials(speech_request(), {}, partials.sink()).error(), ProviderError::timeout());
}

}  // namespace
}  // namespace parlune::ai::stt
