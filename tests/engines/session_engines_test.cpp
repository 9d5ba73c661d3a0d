/*
 * Checks which model names the transcription, answer and vision providers really send. Both
 * services' origins point at one local fake server, which tells them apart by path and records
 * each request. The tests build providers from the shared credentials, run them to the end and
 * then compare the recorded names in order.
 */
#include "engines/session_engines.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ai/model_config.h"
#include "audio/wav.h"
#include "platform/memory/memory_credential_store.h"
#include "secrets/api_keys.h"
#include "support/fake_ai_server.h"
#include "support/test_app.h"

namespace parlune::engines {
namespace {

using preferences::TranscriptionEngine;

class Engines : public ::testing::Test {
 protected:
  // Both providers get a key up front, so either can be used by any test here.
  Engines() {
    for (const auto provider : {secrets::ProviderId::openAi, secrets::ProviderId::groq}) {
      (void)store->write(secrets::kServiceName, secrets::credential_user_name(provider), "sk-test");
    }
  }

  // The model each request to that path named, in order.
  std::vector<std::string> models_asked(std::string_view path) const {
    std::vector<std::string> models;
    for (const auto& request : fake.requests(path)) {
      auto model = test::part(request, "model");
      // A transcription is sent as a form with a part named "model"; the other requests name it in
      // a JSON body, which is read when there is no such part.
      if (!model) model = nlohmann::json::parse(request.body, nullptr, false).value("model", "");
      models.push_back(*model);
    }
    return models;
  }

  // Members are built in the order they are declared: the credentials take the server's origins
  // and the store, so both must stand above them.
  test::FakeAiServer fake;
  std::shared_ptr<platform::MemoryCredentialStore> store = std::make_shared<platform::MemoryCredentialStore>();
  std::shared_ptr<const secrets::ProviderCredentials> credentials = std::make_shared<secrets::ProviderCredentials>(
      store, secrets::ProviderOrigins{fake.openai_origin(), fake.openai_origin()});
  testing::TestApp app;
};

// Both engines are given "stt-configured", but only OpenAI may send it.
TEST_F(Engines, GroqTranscribesWithItsOwnModelAndOpenAiWithTheConfiguredOne) {
  fake.answer_always(test::kOpenAiTranscriptions, test::json_answer({{"text", "hi"}}));
  fake.answer_always(test::kGroqTranscriptions, test::json_answer({{"text", "hi"}}));
  for (const auto engine : {TranscriptionEngine::groq, TranscriptionEngine::openAi}) {
    preferences::AppPreferences preferences;
    preferences.transcriptionEngine = engine;
    auto provider = create_transcription_provider(app, preferences, credentials, "stt-configured", std::nullopt);
    ASSERT_TRUE(provider);
    ai::TranscriptionRequest request;
    // 16000 samples stand for the 1000 ms stated next, which makes 16 samples a millisecond.
    request.wav = std::make_shared<const std::vector<std::uint8_t>>(audio::encode_wav(std::vector<float>(16000, 0.1f)));
    request.duration_ms = 1000;
    (void)(*provider)->transcribe(std::move(request), {});
  }
  EXPECT_EQ(models_asked(test::kGroqTranscriptions), std::vector<std::string>{"whisper-large-v3-turbo"});
  EXPECT_EQ(models_asked(test::kOpenAiTranscriptions), std::vector<std::string>{"stt-configured"});
}

TEST_F(Engines, OpenAiAnswersAndVisionFallBackToTheirLayersAndGroqHasNoFallback) {
  // Every model is unavailable: each provider tries what it has, then gives up.
  fake.answer_always(test::kResponses, test::status_answer(404));
  fake.answer_always(test::kGroqChatCompletions, test::status_answer(404));
  const auto config = ai::parse_model_config(ai::shipped_model_config());
  ASSERT_TRUE(config);
  const auto models = build_answer_models(*config, credentials, std::nullopt);
  // Reads the stream until it gives nothing more, so that every model the provider has to offer
  // has been tried before the requests are counted.
  const auto drain = [](const std::shared_ptr<ai::ChatProvider>& provider) {
    auto stream = provider->stream_chat(ai::ChatRequest{.messages = {{"user", "Hello?"}}}, {});
    while (stream.next()) {
    }
  };
  drain(models.openai);
  EXPECT_EQ(models_asked(test::kResponses), (std::vector<std::string>{"gpt-6-luna", "gpt-5.6-luna"}));
  drain(models.vision);
  // The server keeps its earlier requests, so the first two names are still those of the answer
  // provider. Vision added the last two: its own model, then its fallback.
  EXPECT_EQ(models_asked(test::kResponses),
            (std::vector<std::string>{"gpt-6-luna", "gpt-5.6-luna", "gpt-6.1-sol", "gpt-6-luna"}));
  drain(models.groq);
  EXPECT_EQ(models_asked(test::kGroqChatCompletions), std::vector<std::string>{"openai/gpt-oss-20b"});
}

}  // namespace
}  // namespace parlune::engines
