#include "session/runtime/audio_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <thread>

#include "platform/memory/audio_devices.h"
#include "session/session_texts.h"
#include "support/manual_clock.h"
#include "support/test_app.h"

// Allocations of the thread that counts them; every other allocation goes on as usual.
namespace {
thread_local bool counting_allocations = false;
thread_local std::size_t counted_allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
  if (counting_allocations) ++counted_allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Kept out of line: inlined, the compiler sees free() meet memory from new.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace parlune::session {
namespace {

using namespace std::chrono_literals;
using platform::memory::DeviceSpec;
using platform::memory::Direction;
using platform::memory::MemoryAudioHost;

// Speech probability scripted by the audio itself: a frame's first sample is
// its probability, so a test speaks by delivering a level.
struct VoiceLog {
  std::atomic<int> predictions{0};
  std::atomic<int> resets{0};
  std::atomic<bool> throw_on_predict{false};
};

class ScriptedVoice final : public VoiceActivity {
 public:
  explicit ScriptedVoice(std::shared_ptr<VoiceLog> log) : log_(std::move(log)) {}
  Result<float, std::string> predict(std::span<const float> frame) override {
    if (log_->throw_on_predict) throw std::runtime_error("scripted fault");
    ++log_->predictions;
    return frame[0];
  }
  void reset() override { ++log_->resets; }

 private:
  std::shared_ptr<VoiceLog> log_;
};

class AudioThread : public ::testing::Test {
 protected:
  AudioThread() {
    add_speakers(16000, 1);
    status->lock()->session_id = "s1";
  }

  // The system-audio device the loop listens to.
  void add_speakers(std::uint32_t rate, std::uint16_t channels) {
    DeviceSpec speakers;
    speakers.name = "Speakers";
    speakers.direction = Direction::Output;
    speakers.config = {rate, channels, platform::SampleFormat::F32};
    host->add_device(std::move(speakers));
  }

  AudioThreadContext context(std::size_t queue_segments = 16) {
    auto queue = create_audio_queue(queue_segments);
    queue_receiver = std::move(queue.receiver);
    auto [sender, receiver] = session_command_channel();
    commands = std::move(receiver);
    AudioThreadContext c{SessionEventContext{app, "s1", status},
                         host,
                         std::nullopt,
                         std::nullopt,
                         false,
                         std::make_shared<std::atomic<std::uint32_t>>(25000),
                         finish,
                         stop,
                         paused,
                         std::move(queue.sender),
                         std::move(sender),
                         std::nullopt,
                         [log = log]() -> Result<std::unique_ptr<VoiceActivity>, std::string> {
                           return std::make_unique<ScriptedVoice>(log);
                         }};
    c.clock = &clock;
    return c;
  }

  // One frame of the level on the system audio, then one pass of the loop.
  void frame(AudioLoop& loop, float level, int count = 1) {
    for (int i = 0; i < count; ++i) {
      host->deliver(Direction::Output, "Speakers", std::vector<float>(audio::kFrameSamples, level));
      ASSERT_TRUE(loop.pass());
    }
  }

  std::vector<nlohmann::ordered_json> events_of(const std::string& type) const {
    std::vector<nlohmann::ordered_json> out;
    for (const auto& event : app->events()) {
      if (event.payload["type"] == type) out.push_back(event.payload["payload"]);
    }
    return out;
  }

  std::shared_ptr<testing::TestApp> app = std::make_shared<testing::TestApp>();
  std::shared_ptr<MemoryAudioHost> host = std::make_shared<MemoryAudioHost>();
  SharedStatus status = std::make_shared<rt::Guarded<SessionStatus>>();
  std::shared_ptr<VoiceLog> log = std::make_shared<VoiceLog>();
  std::shared_ptr<std::atomic<bool>> paused = std::make_shared<std::atomic<bool>>(false);
  rt::CancellationToken stop;
  rt::CancellationToken finish = stop.child();
  testing::ManualClock clock;
  std::optional<AudioQueueReceiver> queue_receiver;
  std::optional<SessionCommandReceiver> commands;
};

TEST_F(AudioThread, TheVoiceModelResetsAfter157IdleSilentFramesAndSpeechRestartsTheCount) {
  AudioLoop loop(context());
  ASSERT_TRUE(loop.set_up());
  frame(loop, 0.0f, 156);
  EXPECT_EQ(log->resets, 0);
  frame(loop, 0.0f);
  EXPECT_EQ(log->resets, 1);
  frame(loop, 0.0f, 100);
  frame(loop, 0.4f);  // at 0.35 or more the count starts again, below the start level
  frame(loop, 0.0f, 156);
  EXPECT_EQ(log->resets, 1);
  frame(loop, 0.0f);
  EXPECT_EQ(log->resets, 2);
}

TEST_F(AudioThread, AStallFeedsAtMost32SilentFramesPerPass) {
  AudioLoop loop(context());
  ASSERT_TRUE(loop.set_up());
  frame(loop, 0.0f);
  const int before = log->predictions;
  clock.advance(40 * 32ms);
  ASSERT_TRUE(loop.pass());
  EXPECT_EQ(log->predictions - before, 32);
  clock.advance(3 * 32ms);
  ASSERT_TRUE(loop.pass());
  EXPECT_EQ(log->predictions - before, 35);
}

// A wake-up takes in what the device delivered and lets out every frame it
// completes: at 48 kHz, 96 ms of audio give their two whole frames at once
// (the filter holds back 6 ms), none waits for a further block of input.
TEST_F(AudioThread, APassLetsOutEveryFrameItsAudioCompletes) {
  host = std::make_shared<MemoryAudioHost>();
  add_speakers(48000, 1);
  AudioLoop loop(context());
  ASSERT_TRUE(loop.set_up());
  host->deliver(Direction::Output, "Speakers", std::vector<float>(96 * 48, 0.0f));
  ASSERT_TRUE(loop.pass());
  EXPECT_EQ(log->predictions, 2);
}

// Audio without speech: once the first passes have made their room, a pass
// allocates nothing, at a rate that is resampled, with the meters posted every
// tenth of a second. (The default-device check every two seconds asks the
// platform, which may.)
TEST_F(AudioThread, APassWithoutSpeechAllocatesNothing) {
  host = std::make_shared<MemoryAudioHost>();
  add_speakers(48000, 2);
  AudioLoop loop(context());
  ASSERT_TRUE(loop.set_up());
  const std::vector<float> block(480 * 2, 0.01f);  // 10 ms
  const auto pass = [&] {
    host->deliver(Direction::Output, "Speakers", block);
    clock.advance(10ms);
    counting_allocations = true;
    const auto passed = loop.pass();
    counting_allocations = false;
    return passed.has_value();
  };
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(pass());
  counted_allocations = 0;
  const int before = log->predictions;
  for (int i = 0; i < 150; ++i) ASSERT_TRUE(pass());
  EXPECT_GE(log->predictions - before, 45);
  EXPECT_EQ(counted_allocations, 0u);
  // The meters went out all the same, from the publisher's thread.
  while (events_of("audioMeter").empty()) ASSERT_TRUE(app->wait_for_events("copilot-event", app->events().size() + 1));
}

TEST_F(AudioThread, SpeechBecomesASegmentAndAStartedMessage) {
  AudioLoop loop(context());
  ASSERT_TRUE(loop.set_up());
  frame(loop, 0.9f, 20);
  frame(loop, 0.0f, 30);
  auto segment = queue_receiver->receiver.try_recv();
  ASSERT_TRUE(segment);
  EXPECT_EQ(segment->source, audio::CaptureKind::Loopback);
  EXPECT_GE(segment->duration_ms, 600u);
  auto started = commands->try_recv();
  ASSERT_TRUE(started);
  EXPECT_TRUE(std::holds_alternative<SessionCommand::SpeechStarted>(started->message));
}

TEST_F(AudioThread, AFullQueuePausesCaptureOnceWithOneWarningAndKeepsTheSegmentsInOrder) {
  AudioLoop loop(context(1));
  ASSERT_TRUE(loop.set_up());
  frame(loop, 0.9f, 20);
  frame(loop, 0.0f, 30);  // the first segment fills the queue
  std::jthread reader([&] {
    // Takes the first segment once the pause is announced, making room for the held one.
    ASSERT_TRUE(app->wait_for_events("copilot-event", 1, 20s));
    while (events_of("systemAlert").empty()) (void)app->wait_for_events("copilot-event", app->events().size() + 1, 20s);
    auto first = recv_audio_segment(*queue_receiver, stop);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->duration_ms >= 600, true);
  });
  frame(loop, 0.8f, 20);
  frame(loop, 0.0f, 30);  // the second meets a full queue
  reader.join();
  EXPECT_TRUE(paused->load());
  const auto alerts = events_of("systemAlert");
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]["level"], "warn");
  EXPECT_EQ(alerts[0]["message"], texts::kBackpressureAlert);
  // The pause was announced not ready; the following paused pass drained,
  // flushed and marked it ready.
  const auto metrics = events_of("sessionMetrics");
  auto pause = std::find_if(metrics.begin(), metrics.end(),
                            [](const auto& m) { return m["metrics"]["backpressurePaused"] == true; });
  ASSERT_NE(pause, metrics.end());
  EXPECT_EQ((*pause)["metrics"]["paused"], true);
  EXPECT_EQ((*pause)["metrics"]["backpressureReady"], false);
  EXPECT_TRUE(status->lock()->metrics.backpressureReady);
  auto set_paused = commands->try_recv();
  while (set_paused && !std::holds_alternative<SessionCommand::SetPaused>(set_paused->message)) {
    set_paused = commands->try_recv();
  }
  ASSERT_TRUE(set_paused);
  EXPECT_TRUE(std::get<SessionCommand::SetPaused>(set_paused->message).paused);
  EXPECT_TRUE(queue_receiver->receiver.try_recv());  // the held segment, handed over once room came
  EXPECT_EQ(events_of("systemAlert").size(), 1u);
}

TEST_F(AudioThread, StoppingTheAudioFlushesHeldSpeechOf300MsOrMoreAndAStoppedSessionDropsIt) {
  struct Case {
    int speech_frames;
    bool stop_session;
    bool queued;
  };
  for (const Case c : {Case{10, false, true}, Case{9, false, false}, Case{10, true, false}}) {
    stop = rt::CancellationToken();
    finish = stop.child();
    AudioLoop loop(context());
    ASSERT_TRUE(loop.set_up());
    frame(loop, 0.9f, c.speech_frames);
    (c.stop_session ? stop : finish).cancel();
    ASSERT_TRUE(loop.finish());
    EXPECT_EQ(queue_receiver->receiver.try_recv().has_value(), c.queued)
        << c.speech_frames << " frames, session stopped " << c.stop_session;
  }
}

std::vector<audio::CaptureKind> started_channels(SessionCommandReceiver& commands) {
  std::vector<audio::CaptureKind> out;
  while (auto command = commands.try_recv()) {
    if (const auto* started = std::get_if<SessionCommand::SpeechStarted>(&command->message))
      out.push_back(started->channel);
  }
  return out;
}

TEST_F(AudioThread, TheMicrophoneIsDampedWhileTheOtherPartyTalksButMeteredUndamped) {
  DeviceSpec mic;
  mic.name = "Mic";
  mic.direction = Direction::Input;
  mic.config = {16000, 1, platform::SampleFormat::F32};
  host->add_device(std::move(mic));
  auto c = context();
  c.mic_enabled = true;
  AudioLoop loop(std::move(c));
  ASSERT_TRUE(loop.set_up());
  // One frame on each source per pass; a frame's level is its speech probability.
  const auto both = [&](float system, float microphone, int count) {
    for (int i = 0; i < count; ++i) {
      host->deliver(Direction::Output, "Speakers", std::vector<float>(audio::kFrameSamples, system));
      host->deliver(Direction::Input, "Mic", std::vector<float>(audio::kFrameSamples, microphone));
      clock.advance(32ms);
      ASSERT_TRUE(loop.pass());
    }
  };
  // Quieter than 0.6 of the other party's level while it talks: x0.08, below the start level.
  both(0.9f, 0.52f, 10);
  EXPECT_EQ(started_channels(*commands), std::vector<audio::CaptureKind>{audio::CaptureKind::Loopback});
  // The meters go out from the publisher's thread.
  while (events_of("audioMeter").empty()) ASSERT_TRUE(app->wait_for_events("copilot-event", app->events().size() + 1));
  const auto meters = events_of("audioMeter");
  EXPECT_NEAR(meters.back()["micRms"].get<float>(), 0.52f, 1e-4);
  // As loud as the other party: not damped.
  both(0.9f, 0.9f, 3);
  EXPECT_EQ(started_channels(*commands), std::vector<audio::CaptureKind>{audio::CaptureKind::Mic});
}

TEST_F(AudioThread, TheDefaultDeviceIsFollowedEveryTwoSecondsAndAChosenOneIsKept) {
  for (const bool chosen : {false, true}) {
    SCOPED_TRACE(chosen ? "a chosen device" : "the default device");
    host = std::make_shared<MemoryAudioHost>();
    for (const char* name : {"Speakers", "Headset"}) {
      DeviceSpec device;
      device.name = name;
      device.direction = Direction::Output;
      device.config = {16000, 1, platform::SampleFormat::F32};
      host->add_device(std::move(device));
    }
    auto c = context();
    if (chosen) c.loopback_device = "Speakers";
    AudioLoop loop(std::move(c));
    ASSERT_TRUE(loop.set_up());
    ASSERT_EQ(host->open_streams(Direction::Output, "Speakers"), 1u);
    host->set_default(Direction::Output, "Headset");
    const int resets = log->resets;
    clock.advance(1999ms);
    ASSERT_TRUE(loop.pass());
    EXPECT_EQ(host->open_streams(Direction::Output, "Headset"), 0u);
    clock.advance(1ms);
    ASSERT_TRUE(loop.pass());
    EXPECT_EQ(host->open_streams(Direction::Output, "Headset"), chosen ? 0u : 1u);
    EXPECT_EQ(host->open_streams(Direction::Output, "Speakers"), chosen ? 1u : 0u);
    // The new stream's pipeline starts from a reset voice model.
    EXPECT_EQ(log->resets - resets, chosen ? 0 : 1);
    host->set_default(Direction::Output, "Speakers");
  }
}

TEST_F(AudioThread, AFaultInTheLoopGivesTheFixedAlertAndStopsTheSession) {
  auto c = context();
  c.clock = &rt::steady_clock();
  log->throw_on_predict = true;
  std::jthread thread([c = std::move(c)]() mutable { AudioLoop(std::move(c)).run(); });
  while (events_of("systemAlert").empty()) {
    host->deliver(Direction::Output, "Speakers", std::vector<float>(audio::kFrameSamples, 0.9f));
    (void)app->wait_for_events("copilot-event", app->events().size() + 1, 50ms);
  }
  EXPECT_EQ(events_of("systemAlert").at(0)["message"], texts::kAudioFaultAlert);
  thread.join();
  EXPECT_TRUE(stop.is_cancelled());
}

}  // namespace
}  // namespace parlune::session
