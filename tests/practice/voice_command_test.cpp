/*
 * Checks how a practice question is turned into a WAV. A short English question goes to Groq
 * first; when that gives no usable WAV, and for Indonesian or long questions, the realtime session
 * speaks it and pcm_to_wav puts a header before the raw samples. The fake server scripts Groq and
 * a realtime peer plays the other side, so each test picks the route by the keys it stores and the
 * answers it sets. The job slot must be free again after success, failure and cancel.
 */
#include "practice/voice_command.h"

#include <gtest/gtest.h>

#include <thread>

#include "ai/practice_voice/question_audio.h"
#include "assistant/config_store.h"
#include "db/settings.h"
#include "lib/error_conversions.h"
#include "platform/memory/memory_credential_store.h"
#include "practice/practice_caller.h"
#include "practice/practice_peers.h"
#include "secrets/api_keys.h"
#include "support/fake_ai_server.h"
#include "support/realtime_peer.h"
#include "support/temp_database.h"
#include "support/test_app.h"

namespace parlune::practice {
namespace {

using ai::practice_voice::pcm_to_wav;
using ai::practice_voice::voice_unavailable;

constexpr std::string_view kSpeech = "/openai/v1/audio/speech";

// WAV numbers are little-endian. The top byte is made unsigned before the shift, since a large one
// would overflow a signed int.
std::uint32_t u32_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// The least that passes for a WAV here: RIFF at 0 and WAVE at 8. The size field between them stays
// filled with 0x01, so it is not compared with the real length. The size must be at least 12.
std::string groq_wav(std::size_t size) {
  std::string wav(size, '\x01');
  wav.replace(0, 4, "RIFF");
  wav.replace(8, 4, "WAVE");
  return wav;
}

// Samples are 16 bits, so empty or odd input is refused. The header takes 44 bytes: 2 bytes of
// sound give 46. At 24,000 samples a second the byte rate is 48,000. For 2,097,152 bytes of sound
// the RIFF size at 4 is 36 more, 2,097,188, and the data size at 40 is the sound alone.
TEST(PcmToWav, HeaderAndRefusals) {
  EXPECT_EQ(pcm_to_wav("").error(), voice_unavailable());
  EXPECT_EQ(pcm_to_wav("abc").error(), voice_unavailable());
  const auto two = pcm_to_wav(std::string("\x01\x02", 2));
  ASSERT_TRUE(two);
  EXPECT_EQ(two->size(), 46u);
  EXPECT_EQ(std::string(two->begin(), two->begin() + 4), "RIFF");
  EXPECT_EQ(u32_at(*two, 24), 24'000u);
  EXPECT_EQ(u32_at(*two, 28), 48'000u);
  EXPECT_EQ((*two)[44], 1);
  const auto largest = pcm_to_wav(std::string(2'097'152, '\0'));
  ASSERT_TRUE(largest);
  EXPECT_EQ(largest->size(), 2'097'196u);
  EXPECT_EQ(u32_at(*largest, 4), 2'097'188u);
  EXPECT_EQ(u32_at(*largest, 40), 2'097'152u);
}

class PracticeVoice : public ::testing::Test, protected PracticePeers {
 protected:
  void store_key(secrets::ProviderId provider) {
    (void)store->write(secrets::kServiceName, secrets::credential_user_name(provider), "key");
  }
  Result<platform::BinaryResult, lib::AppError> speak(const std::string& language, const std::string& question,
                                                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return practice_voice(kPractice, language, question, PracticeAiContext{work, db.repo(), *app, groq}, limit);
  }
};

TEST_F(PracticeVoice, GroqSpeaksAShortEnglishQuestion) {
  store_key(secrets::ProviderId::groq);
  // The largest body accepted; the next test sends one byte more and is turned away.
  server.answer(kSpeech, {.content_type = "audio/wav", .pieces = {groq_wav(2'097'152)}});
  auto wav = speak("en", "  Why \"this\" role?  ");
  ASSERT_TRUE(wav) << lib::app_error_text(wav.error());
  EXPECT_EQ(wav->bytes.size(), 2'097'152u);
  const auto sent = server.requests(kSpeech).at(0);
  EXPECT_EQ(sent.header("Authorization"), "Bearer key");
  // The whole body is compared as text, so the order of the fields counts too. The question
  // arrives trimmed, with its quotes escaped.
  EXPECT_EQ(
      sent.body,
      R"({"model":"canopylabs/orpheus-v1-english","input":"Why \"this\" role?","voice":"hannah","response_format":"wav"})");
  EXPECT_FALSE(*work->slot().lock());

  // Characters after trimming count, not bytes: 200 two-byte letters still go to Groq.
  std::string accented;
  for (int i = 0; i < 200; ++i) accented += "é";
  server.answer(kSpeech, {.content_type = "audio/wav", .pieces = {groq_wav(45)}});
  // With the four blanks the text has 204 characters and over 400 bytes, so it passes the limit of
  // 200 only if it is trimmed first and counted by characters.
  const auto long_wav = speak("en", "  " + accented + "  ");
  ASSERT_TRUE(long_wav) << lib::app_error_text(long_wav.error());
  EXPECT_EQ(long_wav->bytes.size(), 45u);
}

TEST_F(PracticeVoice, WhatGroqCannotGiveFallsToTheRealtimeRoute) {
  store_key(secrets::ProviderId::groq);
  const struct {
    const char* what;
    test::FakeAnswer answer;
  } cases[] = {
      {"one byte too many", {.content_type = "audio/wav", .pieces = {groq_wav(2'097'153)}}},
      {"not a WAV", test::json_answer({{"error", "x"}})},
      {"a failure status", test::status_answer(503)},
      {"unauthorized", test::status_answer(401)},
  };
  // With no OpenAI key, the unauthorized error comes from the second route, which shows that the
  // call went on after Groq failed. Even Groq's own 401 does not end it.
  for (const auto& c : cases) {
    server.answer(kSpeech, c.answer);
    // The realtime route needs the OpenAI key, which is not stored.
    EXPECT_EQ(speak("en", "Why this role?").error(),
              lib::plain_error(lib::ErrorKind::Unauthorized, "error.unauthorized"))
        << c.what;
  }

  // With the key, the realtime session answers each of them.
  store_key(secrets::ProviderId::openAi);
  // The peer follows these steps in order: it waits for the session setup, confirms it, waits for
  // the request to speak, sends 2 bytes of sound and completes. The WAV is therefore 44 + 2 = 46
  // bytes.
  const nlohmann::json reading =
      nlohmann::json::array({{{"await", "session.update"}},
                             {{"send", {{"type", "session.updated"}}}},
                             {{"await", "response.create"}},
                             {{"audio", 2}},
                             {{"send", {{"type", "response.done"}, {"response", {{"status", "completed"}}}}}}});
  test::RealtimePeer realtime(reading);
  // New clients on the same credential store, so both keys are found; they add the peer's origin
  // and the certificate needed to connect to it.
  ai::GroqClients clients{std::make_shared<secrets::ProviderCredentials>(
      store,
      secrets::ProviderOrigins{server.openai_origin(), server.openai_origin(), realtime.origin(), realtime.ca_pem()})};
  const auto speak_realtime = [&](const std::string& language, const std::string& question) {
    return practice_voice(kPractice, language, question, PracticeAiContext{work, db.repo(), *app, clients});
  };
  for (const auto& c : cases) {
    server.answer(kSpeech, c.answer);
    const auto wav = speak_realtime("en", "Why this role?");
    ASSERT_TRUE(wav) << c.what << ": " << lib::app_error_text(wav.error());
    EXPECT_EQ(wav->bytes.size(), 46u) << c.what;
  }
  const auto before = server.requests(kSpeech).size();
  EXPECT_TRUE(speak_realtime("id", "Mengapa posisi ini?"));
  // One character over the 200 that still go to Groq.
  EXPECT_TRUE(speak_realtime("en", std::string(201, 'q')));
  EXPECT_EQ(server.requests(kSpeech).size(), before) << "Indonesian and long questions never reach Groq";
  EXPECT_FALSE(*work->slot().lock());
}

TEST_F(PracticeVoice, ChecksInOrderAndEndsOnCancel) {
  EXPECT_EQ(speak("EN", "Why?").error(), lib::practice_error("invalid"));
  EXPECT_EQ(speak("en", std::string(351, 'q')).error(), lib::practice_error("invalid"));
  // The language and the question are valid here, so the window alone causes the refusal.
  EXPECT_EQ(practice_voice({"settings"}, "en", "Why?", PracticeAiContext{work, db.repo(), *app, groq}).error(),
            lib::practice_error("unavailable"));

  store_key(secrets::ProviderId::groq);
  server.answer(kSpeech, {.end = test::FakeAnswer::End::Hold});
  std::jthread canceller([&] {
    server.wait_for_held_stream();
    cancel_practice_job(*work);
  });
  // A cancel is not taken for a Groq failure: had the call gone on to the realtime route, the
  // missing OpenAI key would have given the unauthorized error.
  EXPECT_EQ(speak("en", "Why?").error(), lib::plain_error(lib::ErrorKind::Cancelled, "error.cancelled"));
  canceller.join();
  // A silent Groq: its request ends with what remains of the bound, the call with it.
  server.answer(kSpeech, {.end = test::FakeAnswer::End::Hold});
  // The limit covers the whole call, so 50 ms spent waiting on Groq leave no time for another
  // route.
  EXPECT_FALSE(speak("en", "Why?", std::chrono::milliseconds(50)));
  EXPECT_FALSE(*work->slot().lock());

  // The managed route has no voice, before the language is looked at.
  ASSERT_TRUE(
      db::set_setting(db.repo(), std::string(assistant::kAssistantConfigKey), R"({"accessMode":"managedPreview"})"));
  // Both the language and the question would be invalid, yet the answer is "unavailable", so the
  // access mode is checked first.
  EXPECT_EQ(speak("xx", "").error(), lib::practice_error("unavailable"));
}

}  // namespace
}  // namespace parlune::practice
