#include "ai/traits/connection_warmup.h"

#include <gtest/gtest.h>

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
  while (auto item = stream.next()) {
    if (!*item) return "error: " + item->error().message;
    text += (*item)->text;
  }
  return text;
}

class ConnectionWarmup : public ::testing::Test {
 protected:
  ProviderAccess access() const {
    auto access = key_access(server.openai_origin(), "sk-a");
    access.trusted_ca_pem = server_pem;
    return access;
  }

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
  warm_connections({access(), access()}, {}).wait();
  ASSERT_EQ(server.requests("/v1/models").size(), 1u);
  EXPECT_EQ(server.peer().handshakes(), 1);

  for (int answer = 0; answer < 3; ++answer) EXPECT_EQ(answer_text(answers.stream_chat(question(), {})), "A lock.");
  TranscriptionRequest speech;
  speech.wav = std::make_shared<const std::vector<std::uint8_t>>(audio::encode_wav(std::vector<float>(1600, 0.1F)));
  speech.duration_ms = 100;
  auto text = transcription.transcribe(speech, {});
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_EQ(answer_text(vision.stream_chat(question({"data:image/jpeg;base64,AAAA"}), {})), "A lock.");

  EXPECT_EQ(server.peer().requests().size(), 6u);
  EXPECT_EQ(server.peer().connections(), 1u);
  EXPECT_EQ(server.peer().handshakes(), 1);
}

}  // namespace
}  // namespace parlune::ai
