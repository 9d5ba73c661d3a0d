/*
 * Sends recordings through the managed transcription provider to a fake service and compares what
 * the caller gets with what the service recorded. The fixture signs in before each test and pairs
 * that account's id with the shared state, which is the context a provider needs. One test looks
 * at the outgoing request, one runs a table of replies through fresh providers, and one covers
 * calls that must end before anything is uploaded.
 */
#include "account/managed/managed_transcription.h"

#include <gtest/gtest.h>

#include "account_fixture.h"

namespace parlune::account {
namespace {

using ai::ProviderError;
using test::FakeAnswer;

class ManagedTranscriptionTest : public AccountTest {
 protected:
  void SetUp() override { sign_in(); }
  ManagedTranscriptionProvider provider() {
    return ManagedTranscriptionProvider(
        std::make_shared<const ManagedContext>(ManagedContext{std::string(test::kManagedUserId), state_}));
  }
  // Passing no argument gives "id"; an empty string and std::nullopt are separate inputs that
  // callers can choose. The audio is copied into a new shared buffer for each request.
  ai::TranscriptionRequest request(std::optional<std::string> language = "id") {
    return ai::TranscriptionRequest{.language = std::move(language),
                                    .wav = std::make_shared<const std::vector<std::uint8_t>>(wav_),
                                    .duration_ms = 3000,
                                    .source = audio::CaptureKind::Mic};
  }
  // Limited to the transcription path, so requests from signing in do not disturb the counts.
  std::vector<test::PeerRequest> sent() { return service_.requests("/v1/ai/transcriptions"); }

  // The 0 would end a C string early and 0xFF is never valid UTF-8, so an equal body shows that
  // the audio travels as raw bytes.
  std::vector<std::uint8_t> wav_{'R', 'I', 'F', 'F', 0, 1, 2, 0xFF};
};

TEST_F(ManagedTranscriptionTest, SendsTheWavWithItsHeadersAndFiltersTheText) {
  auto engine = provider();
  EXPECT_EQ(engine.engine(), ai::TranscriptionEngine::openAi);
  auto first = engine.transcribe(request(), {});
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ(first->text, "Saya siap memulai wawancara.");
  EXPECT_EQ(first->engine, ai::TranscriptionEngine::openAi);
  EXPECT_EQ(first->source, audio::CaptureKind::Mic);
  // An empty language and an absent one must both leave the language header out, not send it
  // blank.
  ASSERT_TRUE(engine.transcribe(request(""), {}));
  ASSERT_TRUE(engine.transcribe(request(std::nullopt), {}));
  const auto requests = sent();
  ASSERT_EQ(requests.size(), 3u);
  // Built from iterators so that the comparison covers the bytes after the 0 as well.
  EXPECT_EQ(requests[0].body, std::string(wav_.begin(), wav_.end()));
  EXPECT_EQ(requests[0].header("Content-Type"), "audio/wav");
  EXPECT_EQ(requests[0].header("X-Source-Language"), "id");
  EXPECT_EQ(requests[0].header("X-Parlune-Policy"), "2026-11-03");
  EXPECT_FALSE(requests[0].headers.contains("X-Device-Id"));
  EXPECT_FALSE(requests[1].headers.contains("X-Source-Language"));
  EXPECT_FALSE(requests[2].headers.contains("X-Source-Language"));
  // The same audio sent by a second call is a new job, so it needs a key of its own.
  EXPECT_NE(requests[0].header("Idempotency-Key"), requests[1].header("Idempotency-Key"));
}

TEST_F(ManagedTranscriptionTest, RepliesAtTheirLimitsAndFaults) {
  // Builds valid JSON of exactly the given size. The head has 20 characters and the tail 2, so a
  // total of 256000 takes 255978 letters of padding.
  const auto sized = [](std::size_t total) {
    const std::string head = R"({"text":"ok","pad":")";
    return head + std::string(total - head.size() - 2, 'p') + "\"}";
  };
  // A case without an error expects a transcript. The first two differ by one byte, which puts
  // 256000 inside the limit and 256001 outside it; both are well-formed, so size alone separates
  // them.
  const struct {
    const char* name;
    FakeAnswer reply;
    std::optional<ProviderError> error;
  } cases[] = {
      {"256000 bytes", FakeAnswer{.pieces = {sized(256000)}}, std::nullopt},
      {"256001 bytes", FakeAnswer{.pieces = {sized(256001)}},
       ProviderError::bad_response("Respons transkripsi terlalu panjang.")},
      {"empty object", test::json_answer(nlohmann::json::object()),
       ProviderError::bad_response("Respons transkripsi tidak valid.")},
      {"number", test::json_answer({{"text", 3}}), ProviderError::bad_response("Respons transkripsi tidak valid.")},
      {"not json", FakeAnswer{.pieces = {"text"}}, ProviderError::bad_response("Respons transkripsi tidak valid.")},
      {"401", test::managed_error(401, "X"), ProviderError::unauthorized()},
      {"blocked", test::managed_error(403, "ACCOUNT_BLOCKED"),
       ProviderError::bad_response("Akses akun dibatasi. Hubungi pengelola.")},
      {"dropped", FakeAnswer{.pieces = {"{\"te"}, .end = FakeAnswer::End::Drop},
       ProviderError::network("Transkripsi terputus.")},
  };
  for (const auto& c : cases) {
    // Set before the call, so each provider meets the reply of its own case.
    service_.answer("/v1/ai/transcriptions", c.reply);
    auto got = provider().transcribe(request(), {});
    if (c.error) {
      // Stops the test here on a surprise success, since the next line reads an error that would
      // not exist.
      ASSERT_FALSE(got) << c.name;
      EXPECT_EQ(got.error(), *c.error) << c.name << ": " << got.error().message;
    } else {
      ASSERT_TRUE(got) << c.name << ": " << got.error().message;
    }
  }
  // Eight cases and eight requests: no failure in the table leads to a second upload, neither the
  // 401 nor the dropped reply.
  EXPECT_EQ(sent().size(), std::size(cases));  // a 401 is not sent again
}

TEST_F(ManagedTranscriptionTest, NothingIsSentCancelledOrForAnotherAccount) {
  rt::CancellationToken fired;
  fired.cancel();
  EXPECT_EQ(provider().transcribe(request(), fired).error(), ProviderError::cancelled());
  // The line break would end the language header and start another one, "X: 1". The call fails as
  // a broken transfer before it reaches the service.
  EXPECT_EQ(provider().transcribe(request("id\r\nX: 1"), {}).error(), ProviderError::network("Transkripsi terputus."));
  // The state is signed in, but as a different user than this context names, so the provider
  // refuses instead of uploading on the wrong account.
  auto other = ManagedTranscriptionProvider(
      std::make_shared<const ManagedContext>(ManagedContext{"0b7d2f4c-1111-4222-8333-944455556666", state_}));
  EXPECT_EQ(other.transcribe(request(), {}).error(), ProviderError::unauthorized());
  // Covers the three calls above together: each error was produced locally.
  EXPECT_TRUE(sent().empty());
}

}  // namespace
}  // namespace parlune::account
