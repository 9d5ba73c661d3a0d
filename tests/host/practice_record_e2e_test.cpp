// One spoken answer recorded through the real test host: the scripted
// microphone plays it to its end, the page finishes it, and the delivery
// figures and the audio sent to the transcriber match what was played.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

#include <nlohmann/json.hpp>

#include "audio/wav.h"
#include "host_process.h"
#include "support/fake_ai_server.h"
#include "support/file_bytes.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace parlune::host {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

const httplib::Headers kPractice{{"X-Parlune-Window", "practice"}};

// Two spoken sentences 1.5 s apart, as a 16-bit WAV at the device's rate.
std::string answer_wav(const test::TempDir& folder, std::uint32_t rate, std::uint16_t channels) {
  const auto part = [&](const char* name) { return (folder.path() / name).string(); };
  const bool made =
      test::run_program({"espeak-ng", "-w", part("a.wav"), "I built Go services at Acme"}) &&
      test::run_program({"espeak-ng", "-w", part("b.wav"), "for three years"}) &&
      test::run_program({"sox", "-n", "-r", "22050", "-c", "1", "-b", "16", part("gap.wav"), "trim", "0", "1.5"}) &&
      test::run_program({"sox", part("a.wav"), part("gap.wav"), part("b.wav"), "-r", std::to_string(rate), "-c",
                         std::to_string(channels), "-b", "16", "-e", "signed-integer", part("answer.wav")});
  return made ? test::read_file(part("answer.wav")) : std::string();
}

TEST(PracticeRecordThroughTheHost, AnAnswerPlayedToItsEndKeepsItsLengthAndItsPause) {
  test::FakeAiServer ai;
  ai.answer_always("/v1/models", test::json_answer({{"data", json::array()}}));
  ai.answer_always("/openai/v1/models", test::json_answer({{"data", json::array()}}));
  ai.answer_always(test::kGroqTranscriptions,
                   test::json_answer({{"text", " I built Go services at Acme for three years. "}}));
  setenv("PARLUNE_TEST_OPENAI_ORIGIN", ai.openai_origin().c_str(), 1);
  setenv("PARLUNE_TEST_GROQ_ORIGIN", ai.openai_origin().c_str(), 1);
  HostProcess host;
  unsetenv("PARLUNE_TEST_OPENAI_ORIGIN");
  unsetenv("PARLUNE_TEST_GROQ_ORIGIN");
  ASSERT_TRUE(host.started()) << host.output();
  auto client = host.client();
  ASSERT_EQ(client.Post("/test/prompt", R"(["sk-typed", "gsk-typed"])", "application/json")->status, 204);
  ASSERT_EQ(client.Post("/invoke/secret_configure", R"({"provider":"openAi"})", "application/json")->status, 200);
  ASSERT_EQ(client.Post("/invoke/secret_configure", R"({"provider":"groq"})", "application/json")->status, 200);

  // Each device in turn is the default microphone. One at the pipeline's own rate is kept sample for sample (in
  // whole 512-sample frames); one at 48 kHz in stereo loses at most what the
  // converter still holds when the answer ends.
  const struct {
    const char* name;
    std::uint32_t rate;
    std::uint16_t channels;
    std::int64_t tolerance_ms;
  } devices[] = {{"Headset", 16'000, 1, 0}, {"Studio", 48'000, 2, 100}};
  test::TempDir folder;
  std::size_t transcribed = 0;
  for (const auto& device : devices) {
    SCOPED_TRACE(device.name);
    const auto wav = answer_wav(folder, device.rate, device.channels);
    ASSERT_FALSE(wav.empty()) << "espeak-ng or sox failed";
    const auto frames = (wav.size() - audio::kWavHeaderBytes) / (2u * device.channels);
    const auto kept = device.rate == 16'000 ? (frames + 511) / 512 * 512 : frames * 16'000 / device.rate;
    const auto expected_ms = static_cast<std::int64_t>(kept * 1000 / 16'000);
    const std::string route = std::string("/test/audio/mic?name=") + device.name;
    ASSERT_EQ(client.Post(route, wav, "audio/wav")->status, 204);

    auto recording = std::async(std::launch::async, [&] {
      auto caller = host.client();
      caller.set_read_timeout(std::chrono::seconds(60));
      return caller.Post("/invoke/practice_record", kPractice, R"({"language":"en","meter":{"__channel":"1"}})",
                         "application/json");
    });
    // Finished only once the microphone has handed over its last sample.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    int played = 0;
    while (played == 0 && std::chrono::steady_clock::now() < deadline) {
      if (auto got = client.Get(route)) played = json::parse(got->body)["played"].get<int>();
      if (played == 0) std::this_thread::sleep_for(20ms);
    }
    ASSERT_EQ(played, 1) << "the answer was never played to its end";
    ASSERT_EQ(client.Post("/invoke/practice_finish", kPractice, "{}", "application/json")->status, 200);
    ASSERT_EQ(recording.wait_for(60s), std::future_status::ready);
    const auto answered = recording.get();
    ASSERT_TRUE(answered);
    ASSERT_EQ(answered->status, 200) << answered->body;
    const auto result = json::parse(answered->body);
    EXPECT_EQ(result["answer"], "I built Go services at Acme for three years.");
    const auto& delivery = result["delivery"];
    EXPECT_NEAR(delivery["durationMs"].get<std::int64_t>(), expected_ms, device.tolerance_ms);
    EXPECT_EQ(delivery["longPauses"], 1);
    EXPECT_GT(delivery["speakingMs"].get<std::int64_t>(), 1000);
    EXPECT_LT(delivery["speakingMs"].get<std::int64_t>(), delivery["durationMs"].get<std::int64_t>() - 1500);

    // The transcriber heard exactly the kept audio.
    const auto requests = ai.peer().requests();
    std::optional<std::string> sent;
    for (const auto& request : requests) {
      if (request.path == test::kGroqTranscriptions) sent = test::part(request, "file");
    }
    ASSERT_TRUE(sent);
    ++transcribed;
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(sent->data()), sent->size());
    EXPECT_EQ(audio::wav_ms(bytes), delivery["durationMs"].get<std::uint32_t>());
    // Unplugged, so the next device becomes the default microphone.
    ASSERT_EQ(client.Delete(route)->status, 204);
  }
  EXPECT_EQ(transcribed, 2u);
  EXPECT_EQ(host.stop(), 0) << host.output();
}

}  // namespace
}  // namespace parlune::host
