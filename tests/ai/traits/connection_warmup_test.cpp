/*
 * Runs the warmer and the real provider clients against a local HTTPS server and counts the
 * connections, handshakes and requests it sees. A warm-up is a request to /v1/models; the clients
 * that come after it must reuse its connection, although they share no object with the warmer in
 * these tests. The rewarm test shortens the idle limit so that a connection expires within the
 * test.
 */
#include "ai/traits/connection_warmup.h"

#include <gtest/gtest.h>

#include <thread>

#include "ai/llm/openai/chat_provider.h"
#include "ai/stt/openai/cloud_transcription.h"
#include "audio/wav.h"
#include "support/fake_ai_server.h"

namespace parlune::ai {
namespace {

using test::FakeAiServer;

ChatRequest question(std::vector<std::string> images = {}) {
  ChatRequest request;
  request.instructions = "Answer briefly.";
  request.messages = {{"user", "What is a mutex?"}};
  request.images = std::move(images);
  request.max_output_tokens = 100;
  return request;
}

// The answer's text, or the error's message.
std::string answer_text(ChatStream stream) {
  std::string text;
  // next() gives an empty optional at the end of the stream; an item can itself be an error, so
  // both levels are tested.
  while (auto item = stream.next()) {
    if (!*item) return "error: " + item->error().message;
    text += (*item)->text;
  }
  return text;
}

class ConnectionWarmup : public ::testing::Test {
 protected:
  // The clients must be given the test server's own certificate as trusted, or the TLS handshake
  // would fail.
  ProviderAccess access() const {
    auto access = key_access(server.openai_origin(), "sk-a");
    access.trusted_ca_pem = server_pem;
    return access;
  }

  // The server has to be declared before server_pem, whose initializer reads the certificate from
  // it.
  FakeAiServer server{test::HttpPeer::Scheme::Https};
  std::string server_pem = server.peer().certificate_pem();
};

TEST_F(ConnectionWarmup, ASessionsClientsShareTheOneWarmedConnection) {
  server.answer_always(test::kResponses,
                       test::sse_answer({test::responses_delta("A lock."), test::responses_completed(10, 2)}));
  server.answer_always(test::kOpenAiTranscriptions, test::json_answer({{"text", "next question"}}));
  const llm::OpenAiChatProvider answers(access(), "gpt-6-luna", std::nullopt);
  const llm::OpenAiChatProvider vision(access(), "gpt-6-luna-vision", std::nullopt);
  const stt::CloudTranscriptionProvider transcription(access(), "whisper-1", secrets::ProviderId::openAi);

  // Asked twice, as a session does for its transcription and answer services.
  ConnectionWarmer({access(), access()}, {}).warm_all().wait();
  ASSERT_EQ(server.requests("/v1/models").size(), 1u);
  EXPECT_EQ(server.peer().handshakes(), 1);

  for (int answer = 0; answer < 3; ++answer) EXPECT_EQ(answer_text(answers.stream_chat(question(), {})), "A lock.");
  TranscriptionRequest speech;
  // 1600 samples for the 100 ms stated below, which is 16,000 a second.
  speech.wav = std::make_shared<const std::vector<std::uint8_t>>(audio::encode_wav(std::vector<float>(1600, 0.1F)));
  speech.duration_ms = 100;
  auto text = transcription.transcribe(speech, {});
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_EQ(answer_text(vision.stream_chat(question({"data:image/jpeg;base64,AAAA"}), {})), "A lock.");

  // One warm-up, three answers, one transcription and one image question make six requests, all on
  // the connection the warm-up opened.
  EXPECT_EQ(server.peer().requests().size(), 6u);
  EXPECT_EQ(server.peer().connections(), 1u);
  EXPECT_EQ(server.peer().handshakes(), 1);
}

TEST_F(ConnectionWarmup, ATrailingSlashOfTheBaseAddressIsNoServiceOfItsOwn) {
  auto slashed = access();
  // If the slash were kept, the path would become //v1/models and the two accesses would count as
  // two services.
  slashed.base_url += "/";
  ConnectionWarmer({slashed, access()}, {}).warm_all().wait();
  EXPECT_EQ(server.requests("/v1/models").size(), 1u);
  EXPECT_TRUE(server.requests("//v1/models").empty());
}

// The session's clients as they stand after a question: warm.
class ConnectionRewarm : public ConnectionWarmup {
 protected:
  ConnectionRewarm() { net::set_idle_connection_limit(kIdleLimit); }
  // The limit is set through a free function, not on one client, so it has to be put back for the
  // tests that follow.
  ~ConnectionRewarm() override { net::set_idle_connection_limit(std::chrono::seconds(90)); }

  // libcurl counts idle time in whole seconds: past this, it has closed the connection.
  static constexpr std::chrono::seconds kIdleLimit{1};
  // 1 s + 1.1 s = 2.1 s, which counts as 2 whole seconds and so exceeds the limit of 1. A wait of
  // 1.5 s would count as 1 and leave the connection open.
  static constexpr auto kLongSilence = kIdleLimit + std::chrono::milliseconds(1100);
};

TEST_F(ConnectionRewarm, AQuestionAfterASilencePastTheIdleLimitFindsItsConnectionWarm) {
  server.answer_always(test::kOpenAiTranscriptions, test::json_answer({{"text", "next question"}}));
  const stt::CloudTranscriptionProvider transcription(access(), "whisper-1", secrets::ProviderId::openAi);
  TranscriptionRequest speech;
  speech.wav = std::make_shared<const std::vector<std::uint8_t>>(audio::encode_wav(std::vector<float>(1600, 0.1F)));
  speech.duration_ms = 100;
  const ConnectionWarmer warmer({access()}, {});
  warmer.warm_all().wait();
  ASSERT_TRUE(transcription.transcribe(speech, {}));
  // Warm: the onset of the next question opens nothing.
  warmer.rewarm().wait();
  // Still the one request of warm_all: rewarm sends nothing while the connection is alive.
  EXPECT_EQ(server.requests("/v1/models").size(), 1u);
  ASSERT_EQ(server.peer().connections(), 1u);

  // The silence of a meeting, longer than any connection may idle.
  std::this_thread::sleep_for(kLongSilence);
  warmer.rewarm().wait();  // at the speech onset
  EXPECT_EQ(server.requests("/v1/models").size(), 2u);
  // The server counts connections opened so far, not open ones, so 2 means the first and its
  // replacement.
  const auto opened_by_onset = server.peer().connections();
  EXPECT_EQ(opened_by_onset, 2u);
  // The speech ends: its transcription opens no connection.
  ASSERT_TRUE(transcription.transcribe(speech, {}));
  EXPECT_EQ(server.peer().connections(), opened_by_onset);
  EXPECT_EQ(server.peer().handshakes(), 2);
}

}  // namespace
}  // namespace parlune::ai
