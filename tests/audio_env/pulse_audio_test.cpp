// The PulseAudio device layer against a real server with null devices
// (tests/headless-env starts it).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "audio/capture.h"
#include "audio/device_commands.h"
#include "audio/device_list.h"
#include "audio/probe.h"
#include "platform/linux/pulse_audio_host.h"
#include "support/process.h"
#include "support/speech.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace parlune::audio {
namespace {

using namespace std::chrono_literals;

// These are the descriptions the server reports for its devices, which the host uses as device
// names. The pactl and paplay calls need the server's internal names instead, and those come from
// the environment variables.
const std::string kSpeakers = "Parlune Test Speakers";
const std::string kMicFeed = "Parlune Test Microphone Feed";
const std::string kMic = "Parlune Test Microphone";

// Turns an unset variable into an empty string, because a std::string must not be built from a
// null pointer. Callers therefore treat unset and empty alike.
std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Gives each test its own host and temporary folder. The server itself is shared by all the tests,
// so changes to it outlive a test unless they are undone.
class PulseAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (env("PARLUNE_TEST_SINK").empty()) {
      GTEST_SKIP() << "PulseAudio could not be started on this machine (tests/headless-env sets PARLUNE_TEST_SINK)";
    }
  }

  // Tests may move the server's defaults; the next test starts from the usual ones.
  void TearDown() override {
    // GoogleTest calls TearDown even when SetUp has skipped the test, so the check is needed here
    // again.
    if (env("PARLUNE_TEST_SINK").empty()) return;
    test::run_program({"pactl", "set-default-sink", env("PARLUNE_TEST_SINK")});
    test::run_program({"pactl", "set-default-source", env("PARLUNE_TEST_MIC")});
  }

  CaptureStream open(CaptureKind kind, std::optional<std::string> name = std::nullopt) {
    auto stream = open_capture_stream(host, kind, name);
    // EXPECT is used because the ASSERT macros return without a value and so work only in void
    // functions.
    EXPECT_TRUE(stream.has_value()) << capture_error_text(stream.error());
    return std::move(*stream);
  }

  // Speech as a 48 kHz stereo WAV file for paplay.
  std::string speech_file(const std::string& text) {
    const auto path = (dir.path() / "speech.wav").string();
    EXPECT_TRUE(test::speak_to_wav(text, path, 48000, 2)) << "espeak-ng or sox failed";
    return path;
  }

  // Shared because the streams and, in the command tests, the application's states are handed the
  // same host.
  std::shared_ptr<platform::AudioHost> host = platform::pulse::make_pulse_audio_host();
  test::TempDir dir;
};

// The first chunk can take a while after opening; reading never blocks, so
// poll until samples come.
bool wait_for_data(CaptureStream& stream, std::chrono::seconds limit = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    // The samples read here are thrown away, so a recording made afterwards starts with later
    // sound.
    if (!read_capture_chunk(stream, 65536).samples.empty()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

// Everything the stream captures while the player runs, and a little after.
std::vector<float> record_while(CaptureStream& stream, test::ChildProcess& player) {
  std::vector<float> captured;
  // The largest time point stands for "still playing". Once the player has finished, the end is
  // set a single time, 300 ms ahead, so that sound still in the server's buffers is recorded too.
  auto settle = std::chrono::steady_clock::time_point::max();
  while (std::chrono::steady_clock::now() < settle) {
    auto chunk = read_capture_chunk(stream, 65536);
    captured.insert(captured.end(), chunk.samples.begin(), chunk.samples.end());
    if (settle == std::chrono::steady_clock::time_point::max() && player.finished()) {
      settle = std::chrono::steady_clock::now() + 300ms;
    }
    std::this_thread::sleep_for(5ms);
  }
  return captured;
}

// Index of the first sample louder than the threshold, or the size of the vector if there is none.
std::size_t onset(const std::vector<float>& x, float threshold) {
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (std::abs(x[i]) > threshold) return i;
  }
  return x.size();
}

// Best normalized correlation of `captured` against `source`, aligned on their
// onsets and searched a few milliseconds either way.
double correlation(const std::vector<float>& source, const std::vector<float>& captured) {
  const std::size_t s0 = onset(source, 0.02f);
  const std::size_t c0 = onset(captured, 0.02f);
  double best = 0;
  // 240 samples are 5 ms at 48 kHz. Noise or a small change in level can make the capture cross
  // the threshold slightly earlier or later than the source, so the onsets alone do not align the
  // two exactly.
  for (int shift = -240; shift <= 240; ++shift) {
    const auto c_start = static_cast<std::ptrdiff_t>(c0) + shift;
    if (c_start < 0) continue;
    double xy = 0, xx = 0, yy = 0;
    // Only the stretch both signals cover is compared, so silence recorded after the end of the
    // source does not lower the score.
    for (std::size_t i = 0; s0 + i < source.size() && static_cast<std::size_t>(c_start) + i < captured.size(); ++i) {
      const double x = source[s0 + i];
      const double y = captured[static_cast<std::size_t>(c_start) + i];
      xy += x * y;
      xx += x * x;
      yy += y * y;
    }
    // Dividing by both energies takes the volume out: a copy at half the level still scores 1. The
    // check avoids dividing by zero when one side is silent, and since the best starts at 0, an
    // inverted signal scores 0 rather than a negative value.
    if (xx > 0 && yy > 0) best = std::max(best, xy / std::sqrt(xx * yy));
  }
  return best;
}

std::vector<float> mono_of(const std::vector<std::int16_t>& stereo) {
  std::vector<float> out;
  // Averages each left and right pair and scales it to the -1 to 1 range: 16384 and 0 give 0.25.
  // An unpaired last sample is dropped.
  for (std::size_t i = 0; i + 1 < stereo.size(); i += 2) {
    out.push_back((static_cast<float>(stereo[i]) + static_cast<float>(stereo[i + 1])) / 2.0f / 32768.0f);
  }
  return out;
}

TEST_F(PulseAudioTest, DevicesAreTheServersSinksAndSourcesByDescription) {
  EXPECT_EQ(*list_device_names(*host, CaptureKind::Loopback), (std::vector<std::string>{kSpeakers, kMicFeed}));
  EXPECT_EQ(*list_device_names(*host, CaptureKind::Mic), (std::vector<std::string>{kMic}));  // no monitors
  EXPECT_EQ(*default_device_name(*host, CaptureKind::Loopback), kSpeakers);
  EXPECT_EQ(*default_device_name(*host, CaptureKind::Mic), kMic);

  // The default is changed while the host is in use, so the new answer shows that the host does
  // not hold on to the one it gave before.
  ASSERT_TRUE(test::run_program({"pactl", "set-default-sink", env("PARLUNE_TEST_MIC_FEED")}));
  EXPECT_EQ(*default_device_name(*host, CaptureKind::Loopback), kMicFeed);
  // PulseAudio names the monitor of a sink after the sink with ".monitor" added. With it as the
  // default source, asking for the name succeeds with no value, while opening a microphone fails
  // with an error.
  ASSERT_TRUE(test::run_program({"pactl", "set-default-source", env("PARLUNE_TEST_SINK") + ".monitor"}));
  EXPECT_EQ(*default_device_name(*host, CaptureKind::Mic), std::nullopt);  // a monitor is no microphone
  EXPECT_EQ(capture_error_text(open_capture_stream(host, CaptureKind::Mic, std::nullopt).error()),
            "no input devices found");
}

TEST_F(PulseAudioTest, LoopbackRecordsWhatTheSinkPlays) {
  const std::string text = "Tell me about a project you are proud of.";
  const auto wav = speech_file(text);
  auto stream = open(CaptureKind::Loopback);
  EXPECT_EQ(stream.device_name, kSpeakers);
  EXPECT_EQ(stream.sample_rate, 48000u);
  EXPECT_EQ(stream.channels, 2u);
  // Data must be flowing before the player starts; otherwise the onset of the speech could be
  // missed and the alignment would fail.
  ASSERT_TRUE(wait_for_data(stream)) << "no data from the sink's monitor";

  test::ChildProcess player({"paplay", "--device=" + env("PARLUNE_TEST_SINK"), wav});
  ASSERT_TRUE(player.started());
  const auto captured = record_while(stream, player);
  ASSERT_TRUE(player.wait());
  // The reference is synthesized again from the same text and mixed to mono, since the capture is
  // mono as well. This relies on the synthesizer giving the same speech both times.
  const double r = correlation(mono_of(test::spoken_samples(text, 48000, 2)), captured);
  std::printf("correlation with the played speech: %.3f\n", r);
  EXPECT_GT(r, 0.95) << "captured " << captured.size() << " samples";
}

TEST_F(PulseAudioTest, MicrophoneHearsItsSource) {
  const auto wav = speech_file("Yes, I led the migration of our billing system.");
  auto stream = open(CaptureKind::Mic);
  EXPECT_EQ(stream.device_name, kMic);
  ASSERT_TRUE(wait_for_data(stream)) << "no data from the microphone";
  test::ChildProcess player({"paplay", "--device=" + env("PARLUNE_TEST_MIC_FEED"), wav});
  // The speech is played into the feed sink and recorded from the microphone source. Only its
  // loudness is checked, with 1.0 as full scale, not its shape.
  const auto captured = record_while(stream, player);
  ASSERT_TRUE(player.wait());
  float loudest = 0;
  for (float s : captured) loudest = std::max(loudest, std::abs(s));
  EXPECT_GT(loudest, 0.1f);
}

TEST_F(PulseAudioTest, PausedStreamCanPlayAgain) {
  auto stream = open(CaptureKind::Loopback);
  // Data is seen once before the pause, so a failure of the last wait points at pausing and
  // resuming and not at a device that never delivered.
  ASSERT_TRUE(wait_for_data(stream));
  ASSERT_TRUE(pause_capture_stream(stream));
  ASSERT_TRUE(play_capture_stream(stream));
  EXPECT_TRUE(wait_for_data(stream));
}

TEST_F(PulseAudioTest, RemovedDeviceIsReopenedOnTheDefault) {
  auto module = test::program_output({"pactl", "load-module", "module-null-sink", "sink_name=parlune_hotplug",
                                      "sink_properties=device.description=Hotplug"});
  ASSERT_TRUE(module.has_value());
  auto stream = open(CaptureKind::Loopback, "Hotplug");
  ASSERT_TRUE(wait_for_data(stream));

  // pactl prints the number of the loaded module followed by a line break, which is cut off before
  // the number is passed back to unload it.
  ASSERT_TRUE(test::run_program({"pactl", "unload-module", module->substr(0, module->find('\n'))}));
  // The server reports the lost device some time after the module is gone, so the flag is polled
  // for up to 10 seconds.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!stream.failed->load() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  ASSERT_TRUE(stream.failed->load()) << "the stream did not report the lost device";

  // The time is passed in, so the test steps over the delay between attempts by adding 500 ms
  // instead of sleeping. The first call comes too early and returns false, which is not an error.
  const auto now = CaptureClock::now();
  EXPECT_EQ(reconnect_capture_stream(stream, now), false);
  auto reopened = reconnect_capture_stream(stream, now + 500ms);
  ASSERT_TRUE(reopened.has_value()) << capture_error_text(reopened.error());
  EXPECT_TRUE(*reopened);
  // The stream was opened by name, but that device no longer exists, so the default sink takes its
  // place and the stream carries the new name.
  EXPECT_EQ(stream.device_name, kSpeakers);
  EXPECT_TRUE(wait_for_data(stream));
}

// The device commands as the pages call them, on the real layer.
class PulseDeviceCommandsTest : public PulseAudioTest {
 protected:
  void SetUp() override {
    // A skip in the base SetUp returns only from that function. The lines below still run, but the
    // test body does not.
    PulseAudioTest::SetUp();
    register_audio_device_commands(commands);
    app->states().add(host);
  }

  // A call that gets no answer becomes a default CommandAnswer, so the tests can compare the
  // result without unwrapping an optional.
  platform::CommandAnswer call(std::string name, nlohmann::json arguments) {
    return testing::call_command(commands, *app, std::move(name), std::move(arguments))
        .value_or(platform::CommandAnswer{});
  }

  lib::CommandRegistry commands;
  std::shared_ptr<testing::TestApp> app = std::make_shared<testing::TestApp>();
};

TEST_F(PulseDeviceCommandsTest, ListsTheSinksForLoopback) {
  // The answer is compared as exact JSON text, so the order of the devices matters as well as
  // their names.
  const platform::CommandAnswer outputs{platform::CommandAnswer::Kind::Json,
                                        R"([")" + kSpeakers + R"(",")" + kMicFeed + R"("])"};
  EXPECT_EQ(call("list_audio_devices", {{"kind", "loopback"}}), outputs);
  EXPECT_EQ(call("list_audio_devices", {{"kind", "output"}}), outputs);
  EXPECT_EQ(call("list_audio_devices", {{"kind", "mic"}}),
            (platform::CommandAnswer{platform::CommandAnswer::Kind::Json, R"([")" + kMic + R"("])"}));
}

TEST_F(PulseDeviceCommandsTest, CaptureTestDetectsSpeechPlayedIntoTheSink) {
  const auto wav = speech_file(
      "Good morning. Thank you for having me today. I have worked as a backend engineer for six years, "
      "mostly on payment systems.");
  {
    // Opened in a scope of its own, so this stream is closed again before the probe opens one.
    auto first = open(CaptureKind::Loopback);  // the server delivers before we play
    ASSERT_TRUE(wait_for_data(first));
  }
  test::ChildProcess player({"paplay", "--device=" + env("PARLUNE_TEST_SINK"), wav});
  // The call returns only when the probe has ended, so the player has to be started first. The
  // text is long enough to outlast the probe, which the check on the player below confirms.
  const auto answer = call("test_audio_capture", {{"device", kSpeakers}});
  ASSERT_EQ(answer.kind, platform::CommandAnswer::Kind::Json) << answer.body;
  const auto result = nlohmann::json::parse(answer.body);
  EXPECT_GE(result["peakRms"].get<double>(), kProbeDetectedRms);
  EXPECT_EQ(result["detected"], true);
  EXPECT_EQ(result["finished"], true);
  EXPECT_EQ(result["device"], kSpeakers);
  EXPECT_FALSE(player.finished()) << "the speech ended before the probe did";
  EXPECT_GE(app->events().size(), 25u);
}

TEST_F(PulseDeviceCommandsTest, CaptureTestOfASilentSinkDetectsNothing) {
  // Without a device argument the probe takes the default sink, whose name comes back in the
  // answer.
  const auto answer = call("test_audio_capture", nlohmann::json::object());
  EXPECT_EQ(answer.kind, platform::CommandAnswer::Kind::Json);
  // A null sink that plays nothing delivers samples of exactly zero, so the peak can be compared
  // as the text 0.0 without a tolerance.
  EXPECT_EQ(answer.body, R"({"peakRms":0.0,"detected":false,"finished":true,"device":")" + kSpeakers + R"("})");
  // Five seconds of reports about every 100 ms (never closer), then the last one.
  const auto events = app->events();
  EXPECT_GE(events.size(), 25u);
  // Five seconds hold at most 50 reports 100 ms apart, and the final one makes 51. The lower bound
  // of 25 leaves room for a slow machine.
  EXPECT_LE(events.size(), 51u);
  for (const auto& event : events) EXPECT_EQ(event.payload["peakRms"], 0);
}

}  // namespace
}  // namespace parlune::audio
