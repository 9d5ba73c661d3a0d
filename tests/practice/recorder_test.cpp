/*
 * Checks how an answer is recorded and measured. measure_delivery turns samples into length,
 * speaking time and pauses, and meter_message turns a level into the JSON number the page gets.
 * The recorder tests drive run_practice_recorder through its own meter: each message that reaches
 * MeterSink runs a callback, which delivers sound, signals the job or breaks something. Together
 * with a clock that moves by itself, this makes each pass repeatable without real waiting.
 */
#include "practice/recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <mutex>

#include "platform/memory/audio_devices.h"
#include "practice/delivery.h"

namespace parlune::practice {
namespace {

using platform::memory::Direction;

// A frame is 512 samples, which the figures below count as 32 ms; this gives whole frames at one
// level.
std::vector<float> tone(std::size_t frames, float level) { return std::vector<float>(frames * 512, level); }
std::vector<float> join(std::initializer_list<std::vector<float>> parts) {
  std::vector<float> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

TEST(MeasureDelivery, SpeechPausesAndLength) {
  const float loud = 0.01f;  // mean square 0.0001
  // One sample whose square over the frame of 512 is the threshold exactly.
  float edge = std::sqrt(0.002048f);
  while (edge * edge < 0.002048f) edge = std::nextafter(edge, 1.0f);
  while (edge * edge > 0.002048f) edge = std::nextafter(edge, 0.0f);
  // The loops look for a float whose square is 0.002048 exactly. The check stops the test if
  // rounding found none, since the threshold case would then prove nothing.
  ASSERT_EQ(edge * edge / 512.0f, kSpeechMeanSquare);
  // The three figures are the whole length, the speaking time and the pauses. A frame at the
  // threshold is not speech: 7 frames last 224 ms, 6 of them speech, 192 ms. Speech needs 3,072
  // samples, or 6 frames. A gap of 31 frames (992 ms) is no pause, one of 32 (1,024 ms) is.
  // Silence before the first or after the last speech adds to the length but is never a pause.
  const struct {
    const char* what;
    std::vector<float> samples;
    std::optional<PracticeDelivery> delivery;
  } cases[] = {
      {"silence", tone(100, 0.0f), std::nullopt},
      {"mean square at the threshold", join({std::vector<float>{edge}, std::vector<float>(511, 0.0f), tone(6, loud)}),
       PracticeDelivery{224, 192, 0}},
      {"3,071 speech samples", join({tone(5, loud), std::vector<float>(511, loud)}), std::nullopt},
      {"3,072 speech samples", tone(6, loud), PracticeDelivery{192, 192, 0}},
      {"31 silent frames between", join({tone(6, loud), tone(31, 0.0f), tone(6, loud)}),
       PracticeDelivery{1376, 384, 0}},
      {"32 silent frames between", join({tone(6, loud), tone(32, 0.0f), tone(6, loud)}),
       PracticeDelivery{1408, 384, 1}},
      {"trailing and leading silence", join({tone(40, 0.0f), tone(6, loud), tone(200, 0.0f)}),
       PracticeDelivery{7872, 192, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(measure_delivery(c.samples), c.delivery) << c.what;
}

// Widened to double, 0.1f would print as 0.10000000149011612, so the message must keep the
// single-precision form. JSON has no infinity or NaN; they become null.
TEST(MeterMessage, ShortestSinglePrecisionForms) {
  EXPECT_EQ(meter_message(0.0f).dump(), "0");
  EXPECT_EQ(meter_message(-1.0f).dump(), "-1");
  EXPECT_EQ(meter_message(0.1f).dump(), "0.1");
  EXPECT_EQ(meter_message(0.3333333f).dump(), "0.3333333");
  EXPECT_EQ(meter_message(std::numeric_limits<float>::infinity()).dump(), "null");
  EXPECT_EQ(meter_message(std::nanf("")).dump(), "null");
}

// Records the meter and lets the test act as each message leaves.
class MeterSink final : public platform::PageChannelSink {
 public:
  // The callback gets the count including this message and runs before gone is read, so it can
  // make this very delivery fail. It runs under the lock and must not call deliver again.
  bool deliver(std::uint64_t, const nlohmann::ordered_json& message) override {
    std::lock_guard lock(mutex_);
    messages.push_back(message.dump());
    if (on_message) on_message(messages.size());
    return !gone;
  }
  void end(std::uint64_t) override {}
  std::mutex mutex_;
  std::vector<std::string> messages;
  std::function<void(std::size_t)> on_message;
  bool gone = false;
};

// Moves a second at every look, so a 90 s recording takes about 90 passes.
class TickingClock final : public rt::Clock {
 public:
  std::chrono::steady_clock::time_point now() const override {
    std::lock_guard lock(mutex_);
    now_ += std::chrono::seconds(1);
    return now_;
  }

 private:
  // now() is const in the interface yet moves the time, hence the mutable members.
  mutable std::mutex mutex_;
  mutable std::chrono::steady_clock::time_point now_{};
};

class Recorder : public ::testing::Test {
 protected:
  void add_mic(std::uint32_t rate) {
    host->add_device({"Mic", Direction::Input, {rate, 1, platform::SampleFormat::F32}, false, {}, {}, {}, {}});
  }
  Result<std::optional<RecordedAnswer>, lib::AppError> record() {
    return run_practice_recorder(host, std::string("Mic"), job, platform::PageChannel(sink), clock);
  }
  std::shared_ptr<platform::memory::MemoryAudioHost> host = std::make_shared<platform::memory::MemoryAudioHost>();
  std::shared_ptr<MeterSink> sink = std::make_shared<MeterSink>();
  PracticeJob job;
  TickingClock clock;
};

TEST_F(Recorder, A48kHzDeviceUntilTheTimeLimit) {
  add_mic(48'000);
  // Each message, 4,800 loud samples arrive: one pass's block.
  sink->on_message = [&](std::size_t) { host->deliver(Direction::Input, "Mic", std::vector<float>(4'800, 0.5f)); };
  auto recorded = record();
  ASSERT_TRUE(recorded);
  ASSERT_TRUE(*recorded);
  // The samples kept are whole frames of 512, even though 4,800 samples at 48 kHz become about
  // 1,600 at 16 kHz, which is no multiple of 512.
  EXPECT_EQ((*recorded)->samples.size() % 512, 0u);
  EXPECT_LE((*recorded)->delivery.durationMs, 90'000u);
  EXPECT_GT((*recorded)->delivery.speakingMs, 0u);
  ASSERT_GE(sink->messages.size(), 3u);
  // The first message leaves before any sound has come in, so it reads 0; the closing message is
  // -1.
  EXPECT_EQ(sink->messages.front(), "0");
  EXPECT_EQ(sink->messages.back(), "-1");
  EXPECT_EQ(sink->messages[1], "0.5");
  // At most 90 passes and the closing message.
  EXPECT_LE(sink->messages.size(), 91u);
}

TEST_F(Recorder, FinishKeepsAndCancelDropsWithinAPass) {
  add_mic(16'000);
  sink->on_message = [&](std::size_t count) {
    host->deliver(Direction::Input, "Mic", std::vector<float>(1'600, 0.5f));
    if (count == 4) job.finish.cancel();
  };
  auto finished = record();
  ASSERT_TRUE(finished && *finished);
  // Four levels and the closing -1.
  EXPECT_EQ(sink->messages.size(), 5u);
  EXPECT_EQ(sink->messages.back(), "-1");

  // The callback counts by the size of this list, so it is emptied before each new recording.
  sink->messages.clear();
  // The old job's finish signal stays set and would end the next recording at once.
  job = PracticeJob{};
  sink->on_message = [&](std::size_t count) {
    if (count == 3) job.cancel.cancel();
  };
  auto cancelled = record();
  ASSERT_TRUE(cancelled);
  // A cancel is no error: the result is a success that holds no answer, and no closing -1 is sent.
  EXPECT_FALSE(*cancelled);
  EXPECT_EQ(sink->messages.size(), 3u);
  EXPECT_NE(sink->messages.back(), "-1");
}

TEST_F(Recorder, WhatRefusesTheRecording) {
  const auto microphone = lib::practice_error("microphone");
  EXPECT_EQ(record().error(), microphone) << "no such device";

  add_mic(16'000);
  sink->on_message = [&](std::size_t count) {
    if (count == 2) host->remove_device(Direction::Input, "Mic", "unplugged");
  };
  EXPECT_EQ(record().error(), microphone) << "unplugged";

  // The microphone was removed from the old host, so a new one takes its place. At 8 kHz the
  // 50,000 samples below are 6.25 seconds.
  host = std::make_shared<platform::memory::MemoryAudioHost>();
  add_mic(8'000);
  sink->messages.clear();
  // More than the five seconds the capture buffer holds arrive at once.
  sink->on_message = [&](std::size_t count) {
    if (count == 2) host->deliver(Direction::Input, "Mic", std::vector<float>(50'000, 0.1f));
  };
  EXPECT_EQ(record().error(), microphone) << "full ring";

  sink->messages.clear();
  // The first message still succeeds; from the second on the page no longer listens.
  sink->on_message = [&](std::size_t count) { sink->gone = count >= 2; };
  EXPECT_EQ(record().error(), microphone) << "channel gone";
}

}  // namespace
}  // namespace parlune::practice
