/*
 * Runs the audio probe on in-memory outputs with a shortened listening time and checks its
 * progress reports, its final result and that the stream is closed. run_audio_probe calls back
 * while it listens and returns the final result at the end, so the tests can compare the two. It
 * runs on the real clock, which is why report counts and spacing are checked with slack. The slot
 * that admits one probe at a time and the listing of device names are tested here as well.
 */
#include "audio/probe.h"

#include <gtest/gtest.h>

#include <vector>

#include "audio/device_list.h"
#include "platform/memory/audio_devices.h"

namespace parlune::audio {
namespace {

using namespace std::chrono_literals;
using platform::SampleFormat;
using platform::memory::DeviceSpec;
using platform::memory::Direction;
using platform::memory::MemoryAudioHost;
using platform::memory::PlaySamples;

// The time is taken inside the callback, so the spacing measured is the one a listener would see.
struct Report {
  AudioProbeResult result;
  std::chrono::steady_clock::time_point at;
};

struct ProbeTest : ::testing::Test {
  std::shared_ptr<MemoryAudioHost> host = std::make_shared<MemoryAudioHost>();
  std::vector<Report> reports;
  // Real event spacing, shorter than a real probe.
  ProbeTiming timing{600ms, 100ms, 8ms};

  // Without a device the probe listens to the default output. Reports are appended, so a second
  // call in the same test would add to the first one's.
  Result<AudioProbeResult, CaptureError> probe(std::optional<std::string> device = std::nullopt) {
    return run_audio_probe(
        host, device,
        [&](const AudioProbeResult& r) {
          reports.push_back({r, std::chrono::steady_clock::now()});
        },
        timing);
  }

  void add_output(std::string name, std::vector<float> playback = {}) {
    DeviceSpec spec;
    spec.name = std::move(name);
    spec.direction = Direction::Output;
    spec.config = {48000, 1, SampleFormat::F32};
    if (!playback.empty()) spec.playback.push_back(PlaySamples{std::move(playback)});
    host->add_device(std::move(spec));
  }
};

// A 440 Hz square wave: its RMS is `amplitude` over any stretch, however the
// probe's reads happen to cut the stream (the device writes one sample at a time).
std::vector<float> square_tone(float amplitude, std::size_t samples) {
  // Integer division gives 54 samples per half wave. The exact pitch does not matter, because the
  // square of every sample is the same.
  constexpr std::size_t kHalfPeriod = 48000 / 880;
  std::vector<float> out(samples);
  for (std::size_t i = 0; i < samples; ++i) out[i] = (i / kHalfPeriod) % 2 == 0 ? amplitude : -amplitude;
  return out;
}

TEST_F(ProbeTest, HearsWhatTheDevicePlaysAndReportsWhileRunning) {
  add_output("Speakers");
  // One second of tone outlasts the 600 ms of listening. "Speakers" is the default and silent, so
  // a peak can only come from the named device.
  add_output("Headphones", square_tone(0.1f, 48000));
  auto result = probe("Headphones");
  ASSERT_TRUE(result.has_value()) << capture_error_text(result.error());
  EXPECT_TRUE(result->detected);
  EXPECT_TRUE(result->finished);
  EXPECT_EQ(result->device, "Headphones");
  EXPECT_NEAR(result->peakRms, 0.1f, 1e-5f);

  ASSERT_GE(reports.size(), 3u);
  // The final report is left out of the spacing check, as it comes when the listening ends and not
  // on the 100 ms rhythm. It does take part in the comparison of peaks.
  for (std::size_t i = 0; i + 1 < reports.size(); ++i) {
    EXPECT_FALSE(reports[i].result.finished);
    if (i > 0) {
      EXPECT_GE(reports[i].at - reports[i - 1].at, 90ms);  // 100 ms on the probe's clock
    }
    EXPECT_LE(reports[i].result.peakRms, reports[i + 1].result.peakRms);  // a peak never falls
  }
  EXPECT_TRUE(reports.back().result.finished);
  EXPECT_EQ(reports.back().result.peakRms, result->peakRms);
  EXPECT_EQ(host->open_streams(Direction::Output, "Headphones"), 0u);  // closed at the end
}

TEST_F(ProbeTest, SilentDeviceReportsNothingDetected) {
  add_output("Speakers");
  auto result = probe();
  ASSERT_TRUE(result.has_value());
  // Silence is all zeros, so the peak can be compared exactly.
  EXPECT_EQ(result->peakRms, 0.0f);
  EXPECT_FALSE(result->detected);
  EXPECT_TRUE(result->finished);
  EXPECT_EQ(result->device, "Speakers");
}

TEST_F(ProbeTest, QuietSoundBelowTheThresholdIsNotDetected) {
  add_output("Speakers", square_tone(0.0028f, 48000));  // just under the threshold
  auto result = probe();
  ASSERT_TRUE(result.has_value());
  // Sound did arrive, so detected means that the peak reached the threshold, not merely that it
  // was above zero.
  EXPECT_GT(result->peakRms, 0.0f);
  EXPECT_FALSE(result->detected);
}

TEST_F(ProbeTest, OnlyOutputDevicesAreProbed) {
  add_output("Speakers");
  DeviceSpec mic;
  mic.name = "Microphone";
  mic.direction = Direction::Input;
  host->add_device(mic);
  auto result = probe("Microphone");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(capture_error_text(result.error()), "device not found: Microphone");
  // The lookup fails before any listening, so the callback is never run.
  EXPECT_TRUE(reports.empty());
}

TEST(ProbeSlot, OneProbeAtATime) {
  auto first = ProbeSlot::try_acquire();
  ASSERT_TRUE(first.has_value());
  EXPECT_FALSE(ProbeSlot::try_acquire().has_value());
  auto moved = std::move(*first);
  // After the move, first still contains a slot object, but an emptied one. Destroying it must not
  // release what moved now owns.
  first.reset();
  EXPECT_FALSE(ProbeSlot::try_acquire().has_value());  // the moved slot still holds it
  { auto gone = std::move(moved); }
  // The slot is free once its last owner is gone. The one acquired here is a temporary and is
  // released at the end of the statement, so later tests can acquire it.
  EXPECT_TRUE(ProbeSlot::try_acquire().has_value());
}

TEST(DeviceList, NamesInPlatformOrderWithoutTheUnreadable) {
  MemoryAudioHost host;
  // The order is not alphabetical and one name appears twice, so sorting or merging duplicates
  // would fail the comparison.
  for (const char* name : {"Zeta", "Alpha", "Hidden", "Alpha"}) {
    DeviceSpec spec;
    spec.name = name;
    spec.direction = Direction::Output;
    spec.name_unreadable = std::string(name) == "Hidden";
    host.add_device(spec);
  }
  EXPECT_EQ(*list_device_names(host, CaptureKind::Loopback), (std::vector<std::string>{"Zeta", "Alpha", "Alpha"}));
  // No inputs were added, which gives an empty list and not an error.
  EXPECT_TRUE(list_device_names(host, CaptureKind::Mic)->empty());
  host.fail_enumeration("Connection refused");
  EXPECT_EQ(capture_error_text(list_device_names(host, CaptureKind::Mic).error()),
            "device selection failed: A backend-specific error has occurred: Connection refused");
}

}  // namespace
}  // namespace parlune::audio
