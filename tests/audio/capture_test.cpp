/*
 * Drives capture streams through opening, reading, pausing and reconnecting on an in-memory audio
 * host, so that a test can place devices, deliver sample blocks and inject faults. Delivered
 * blocks are mixed to mono into the stream's ring, and read_capture_chunk takes them out again
 * with their loudness. The gap and reconnect tests pass in time points counted from the stream's
 * own last_data_at, so they need no sleeping. A fault set on the host stays until it is cleared
 * with nullopt, so the order of steps inside a test matters. The sample ring and the data callback
 * are also tested without a host.
 */
#include "audio/capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <vector>

#include "platform/memory/audio_devices.h"

namespace parlune::audio {
namespace {

using namespace std::chrono_literals;
using platform::SampleFormat;
using platform::StreamConfig;
using platform::memory::DeviceSpec;
using platform::memory::Direction;
using platform::memory::MemoryAudioHost;

struct CaptureTest : ::testing::Test {
  // GoogleTest builds a new fixture for each test, so devices and injected faults do not carry
  // over from one test to the next.
  std::shared_ptr<MemoryAudioHost> host = std::make_shared<MemoryAudioHost>();

  void add(std::string name, Direction direction, StreamConfig config = {48000, 2, SampleFormat::F32}) {
    DeviceSpec spec;
    spec.name = std::move(name);
    spec.direction = direction;
    spec.config = config;
    host->add_device(std::move(spec));
  }

  CaptureStream open(CaptureKind kind, std::optional<std::string> name = std::nullopt) {
    auto stream = open_capture_stream(host, kind, name);
    EXPECT_TRUE(stream.has_value()) << (stream ? "" : capture_error_text(stream.error()));
    return std::move(*stream);
  }

  // Returns the whole error text for comparison. An open that unexpectedly succeeds records a
  // failure here and yields an empty text, which then fails the caller's comparison as well.
  std::string open_error(CaptureKind kind, std::optional<std::string> name = std::nullopt) {
    auto stream = open_capture_stream(host, kind, name);
    EXPECT_FALSE(stream.has_value());
    return stream ? "" : capture_error_text(stream.error());
  }
};

// Two devices share the name "Headset", one per direction, with different formats. The sample rate
// therefore tells which one was opened: 44100 for the output, 16000 for the input.
TEST_F(CaptureTest, OpensTheNamedDeviceOfTheRightDirection) {
  add("Speakers", Direction::Output);
  add("Headset", Direction::Output, {44100, 1, SampleFormat::I16});
  add("Headset", Direction::Input, {16000, 1, SampleFormat::U16});

  auto loopback = open(CaptureKind::Loopback, "Headset");
  EXPECT_EQ(loopback.device_name, "Headset");
  EXPECT_EQ(loopback.sample_rate, 44100u);
  EXPECT_EQ(loopback.channels, 1u);
  EXPECT_EQ(loopback.kind, CaptureKind::Loopback);
  EXPECT_TRUE(std::holds_alternative<ReconnectIdle>(loopback.reconnect));

  auto mic = open(CaptureKind::Mic, "Headset");
  EXPECT_EQ(mic.sample_rate, 16000u);
  // The count is kept per direction and name, so the loopback stream still open on the output
  // "Headset" is not part of it.
  EXPECT_EQ(host->open_streams(Direction::Input, "Headset"), 1u);
}

// Each step builds on the devices and faults of the steps before it. A host-wide fault has to be
// cleared before a later step can reach its own error.
TEST_F(CaptureTest, OpeningFailuresCarryTheirTexts) {
  // Without a name the default device is wanted, and with no device at all the text names the
  // direction that was searched.
  EXPECT_EQ(open_error(CaptureKind::Loopback), "no output devices found");
  EXPECT_EQ(open_error(CaptureKind::Mic), "no input devices found");

  add("Speakers", Direction::Output);
  add("Microphone", Direction::Input);
  EXPECT_EQ(open_error(CaptureKind::Loopback, "speakers"), "device not found: speakers");  // exact, case-sensitive
  // An empty string is a name to look up, not a request for the default; only nullopt asks for
  // that.
  EXPECT_EQ(open_error(CaptureKind::Loopback, ""), "device not found: ");
  // The device exists, but as an input, and loopback searches the outputs.
  EXPECT_EQ(open_error(CaptureKind::Loopback, "Microphone"), "device not found: Microphone");

  DeviceSpec studio;
  studio.name = "Studio";
  studio.direction = Direction::Output;
  // The host can describe this format, but a capture stream cannot be opened on it, and the error
  // names the format.
  studio.config = {96000, 2, SampleFormat::I24};
  host->add_device(studio);
  EXPECT_EQ(open_error(CaptureKind::Loopback, "Studio"), "unsupported sample format: I24");

  DeviceSpec broken;
  broken.name = "Broken";
  broken.direction = Direction::Output;
  // A device whose configuration cannot be read is found by name, and its failure is reported as a
  // build failure.
  broken.config_error = "no mix format";
  host->add_device(broken);
  EXPECT_EQ(open_error(CaptureKind::Loopback, "Broken"), "failed to build stream: no mix format");

  DeviceSpec busy;
  busy.name = "Busy";
  busy.direction = Direction::Output;
  // This device can be built and fails only when started, so its text speaks of playing rather
  // than building.
  busy.play_error = "device in use";
  host->add_device(busy);
  EXPECT_EQ(open_error(CaptureKind::Loopback, "Busy"), "failed to play stream: device in use");

  // Set on the host instead of on a device, this fault hits "Speakers", which has no fault of its
  // own.
  host->fail_builds("out of memory");
  EXPECT_EQ(open_error(CaptureKind::Loopback, "Speakers"), "failed to build stream: out of memory");
  host->fail_builds(std::nullopt);

  // Opening by name has to list the devices, so a failed listing surfaces here together with the
  // backend's message.
  host->fail_enumeration("server gone");
  EXPECT_EQ(open_error(CaptureKind::Mic, "Microphone"),
            "device selection failed: A backend-specific error has occurred: server gone");
  host->fail_enumeration(std::nullopt);

  // The default lookup reports its failure differently: the backend's message does not appear in
  // the text.
  host->fail_default_query("server gone");
  EXPECT_EQ(open_error(CaptureKind::Loopback), "no audio host available");
}

// A device whose name cannot be read never matches a lookup, not even by its real name. The
// default path does not need the name, so the device still opens that way and the stream carries
// an empty name.
TEST_F(CaptureTest, UnreadableNamesAreSkippedAndOpenAsEmpty) {
  DeviceSpec nameless;
  nameless.name = "Hidden";
  nameless.direction = Direction::Output;
  nameless.name_unreadable = true;
  host->add_device(nameless);
  EXPECT_EQ(open_error(CaptureKind::Loopback, "Hidden"), "device not found: Hidden");
  auto stream = open(CaptureKind::Loopback);  // the default
  EXPECT_EQ(stream.device_name, "");
}

TEST_F(CaptureTest, RingHoldsFiveSecondsAtTheDeviceRate) {
  // Five seconds of mono values: 48000 * 5 = 240000. Low rates meet a floor of 4096, so 820 * 5 =
  // 4100 stays as it is while 800 * 5 = 4000 is raised.
  EXPECT_EQ(ring_capacity_for(48000), 240000u);
  EXPECT_EQ(ring_capacity_for(820), 4100u);
  EXPECT_EQ(ring_capacity_for(800), 4096u);
  add("Speakers", Direction::Output);
  // The device is stereo, yet the capacity is not doubled, because the ring holds values already
  // mixed to mono.
  EXPECT_EQ(open(CaptureKind::Loopback).ring.capacity(), 240000u);
}

// The block only views its samples through a span, so the vector behind it must outlive the case.
struct MixCase {
  const char* name;
  std::uint16_t channels;
  platform::SampleBlock block;
  std::vector<float> expected;
};

TEST(CaptureDataCallback, MixesWholeFramesToMono) {
  // I16 values are divided by 32768, so 16384 becomes 0.5. The first frame averages 0.5 and -0.5
  // to 0, the second gives 0.5, and the final 100 has no partner and is left out.
  const std::vector<std::int16_t> stereo_i16{16384, -16384, 16384, 16384, 100};
  // U16 is centred on 32768: that value becomes 0, 0 becomes -1, and 65535 becomes 32767 / 32768,
  // just short of 1.
  const std::vector<std::uint16_t> mono_u16{32768, 0, 65535};
  // The first frame sums to 1.8 and averages to 0.6; the second cancels out to 0. The same data
  // serves the case with zero channels, where no frame can be formed and nothing is written.
  const std::vector<float> three_f32{0.3f, 0.6f, 0.9f, -1.0f, 0.0f, 1.0f};
  const std::vector<float> short_f32{0.5f};
  const std::vector<MixCase> cases{
      {"stereo I16, partial frame ignored", 2, std::span<const std::int16_t>(stereo_i16), {0.0f, 0.5f}},
      {"mono U16", 1, std::span<const std::uint16_t>(mono_u16), {0.0f, -1.0f, 32767.0f / 32768.0f}},
      {"three channels F32", 3, std::span<const float>(three_f32), {0.6f, 0.0f}},
      {"fewer values than channels", 2, std::span<const float>(short_f32), {}},
      {"no channels", 0, std::span<const float>(three_f32), {}},
  };
  for (const auto& c : cases) {
    // A new ring for each case keeps leftovers out of the next one, and 16 slots exceed what any
    // case writes.
    auto [writer, reader] = make_sample_ring(16);
    // The block is a variant over sample types; the generic lambda calls the callback with the
    // span type the case holds.
    std::visit([&](auto samples) { capture_data_callback(samples, c.channels, writer); }, c.block);
    std::vector<float> got(16);
    got.resize(reader.pop(got.data(), got.size()));
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_FLOAT_EQ(got[i], c.expected[i]) << c.name << " #" << i;
  }
}

// Six values meet four slots. The values 5 and 6 are refused and what the reader has not yet taken
// is not overwritten. The pop asks for eight, so a surplus value would show.
TEST(CaptureDataCallback, FullRingKeepsTheOldestValues) {
  auto [writer, reader] = make_sample_ring(4);
  const std::vector<float> values{1, 2, 3, 4, 5, 6};
  capture_data_callback(std::span<const float>(values), 1, writer);
  std::vector<float> got(8);
  got.resize(reader.pop(got.data(), got.size()));
  EXPECT_EQ(got, (std::vector<float>{1, 2, 3, 4}));
}

TEST(SampleRing, KeepsOrderAcrossItsEnd) {
  // Pushes and pops of every size against a plain queue, so that reads start,
  // end and split at each slot of the ring, full and empty included.
  auto [writer, reader] = make_sample_ring(5);
  std::deque<float> expected;
  float next = 0;
  for (int round = 0; round < 40; ++round) {
    const int pushes = round % 7;
    // The value advances even when a push is refused, so every value is distinct and a refused one
    // leaves a visible gap. The queue takes only what the ring accepted.
    for (int i = 0; i < pushes; ++i, ++next) {
      if (writer.push(next)) expected.push_back(next);
    }
    const std::size_t wanted = static_cast<std::size_t>(round % 4) * 2;
    // The extra slot gives data() real storage even when nothing is wanted. No pushed value is -1,
    // so a slot that pop counted but did not write would fail the comparison.
    std::vector<float> got(wanted + 1, -1.0f);
    got.resize(reader.pop(got.data(), wanted));
    const std::size_t count = std::min(wanted, expected.size());
    ASSERT_EQ(got, std::vector<float>(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(count)))
        << "round " << round;
    expected.erase(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(count));
  }
  // Round 6 pushes six values into five slots, so at least one must be refused. This confirms that
  // the rounds did reach a full ring.
  EXPECT_GT(reader.dropped(), 0U);
}

// The reader sleeps until the ring holds what its next frame needs: the
// capture callback presses its bell once a block brings the ring there, once
// per request, and a request the ring already meets is answered at once.
TEST(SampleRing, WakesTheReaderOnceItHoldsWhatItAskedFor) {
  auto [writer, reader] = make_sample_ring(64);
  base::Doorbell bell;
  const std::vector<float> block(4, 0.5f);
  // The ring is empty at this point, so the request stays open. Each block below adds four mono
  // values: 4 is short of 6, and 8 meets it.
  reader.wake_at(6, bell);
  capture_data_callback(std::span<const float>(block), 1, writer);
  EXPECT_FALSE(bell.wait_for(0ms)) << "4 of 6";
  capture_data_callback(std::span<const float>(block), 1, writer);
  // A wait of 0 ms only polls, and the callback runs on this thread, so the result does not depend
  // on timing. A successful wait also uses up the ring of the bell, which lets the next check see
  // whether it rang again.
  EXPECT_TRUE(bell.wait_for(0ms)) << "8 of 6";
  capture_data_callback(std::span<const float>(block), 1, writer);
  EXPECT_FALSE(bell.wait_for(0ms)) << "asked once, woken once";

  // The three blocks left exactly 12 values, so no further block is needed to answer this request.
  reader.wake_at(12, bell);
  EXPECT_TRUE(bell.wait_for(0ms)) << "12 held already";
  std::vector<float> got(12);
  ASSERT_EQ(reader.pop(got.data(), got.size()), 12u);
  // After the pop took all 12, even a request for a single value has to wait.
  reader.wake_at(1, bell);
  EXPECT_FALSE(bell.wait_for(0ms)) << "emptied";
}

TEST_F(CaptureTest, ReadsChunksWithTheirLoudness) {
  add("Speakers", Direction::Output, {48000, 2, SampleFormat::I16});
  auto stream = open(CaptureKind::Loopback);
  // Six values make three stereo frames, which mix to 0.5, -0.5 and 0.
  host->deliver(Direction::Output, "Speakers", std::vector<std::int16_t>{16384, 16384, -16384, -16384, 0, 0});
  const auto t = stream.last_data_at + 1s;
  // Two of the three frames are taken. Their RMS is sqrt((0.25 + 0.25) / 2) = 0.5. A second has
  // passed since the last data, but a read that returns samples counts no silent gap and moves
  // last_data_at to the time given.
  auto first = read_capture_chunk(stream, 2, t);
  EXPECT_EQ(std::vector<float>(first.samples.begin(), first.samples.end()), (std::vector<float>{0.5f, -0.5f}));
  EXPECT_FLOAT_EQ(first.rms, 0.5f);
  EXPECT_EQ(first.zero_frames, 0u);
  EXPECT_EQ(stream.last_data_at, t);
  // Asking for more than the ring holds returns what is left, here the one silent frame.
  auto rest = read_capture_chunk(stream, 8, t);
  EXPECT_EQ(rest.samples.size(), 1u);
  EXPECT_EQ(rest.rms, 0.0f);
}

// An empty read turns the time since last_data_at into whole 32 ms intervals and advances
// last_data_at by those alone, so the remainder is not lost between reads.
TEST_F(CaptureTest, SilentGapsAreCountedInWholeIntervals) {
  add("Speakers", Direction::Output);
  auto stream = open(CaptureKind::Loopback);
  const auto start = stream.last_data_at;
  auto chunk = read_capture_chunk(stream, 512, start + 100ms);
  EXPECT_TRUE(chunk.samples.empty());
  // 100 ms holds three intervals of 32 ms, which is 96 ms.
  EXPECT_EQ(chunk.zero_frames, 3u);
  EXPECT_EQ(chunk.rms, 0.0f);
  EXPECT_EQ(stream.last_data_at, start + 96ms);  // 4 ms carry over
  // 130 - 96 = 34 ms holds one interval and moves the mark to 128 ms. At 131 ms only 3 ms have
  // passed since then, which counts as none.
  EXPECT_EQ(read_capture_chunk(stream, 512, start + 130ms).zero_frames, 1u);
  EXPECT_EQ(read_capture_chunk(stream, 512, start + 131ms).zero_frames, 0u);
  EXPECT_EQ(read_capture_chunk(stream, 512, start).zero_frames, 0u);  // a clock that went back counts nothing
}

// Attempts follow waits of 500, 1000 and 2000 ms, so they fall at 500, 1500 and 3500 ms after the
// failure is first noticed. The steps probe both sides of these times; false means not reopened
// yet, which is not an error.
TEST_F(CaptureTest, LostDeviceIsRetriedThreeTimesThenExhausted) {
  add("Speakers", Direction::Output);
  add("Headphones", Direction::Output);
  auto stream = open(CaptureKind::Loopback, "Headphones");
  const auto t0 = stream.last_data_at;
  EXPECT_EQ(reconnect_capture_stream(stream, t0), false);  // nothing failed

  // Builds must fail too, or the first attempt would reopen a stream and end the sequence.
  host->fail_builds("device unplugged");
  host->fail_streams(Direction::Output, "Headphones", "device invalidated");
  std::vector<std::pair<std::chrono::milliseconds, bool>> steps{{0ms, false},    {499ms, false},  {500ms, false},
                                                                {1499ms, false}, {1500ms, false}, {3499ms, false}};
  for (auto [at, reopened] : steps) {
    auto r = reconnect_capture_stream(stream, t0 + at);
    ASSERT_TRUE(r.has_value()) << at.count();
    EXPECT_EQ(*r, reopened) << at.count();
  }
  auto* waiting = std::get_if<ReconnectWaiting>(&stream.reconnect);
  ASSERT_NE(waiting, nullptr);
  // Only the attempts at 500 and 1500 ms have been made by now; the counter already includes the
  // one being waited for.
  EXPECT_EQ(waiting->attempts, 3u);

  // The last attempt reports the cause of its own failure. Later calls find the stream exhausted
  // and return a shorter text without a cause.
  auto last = reconnect_capture_stream(stream, t0 + 3500ms);
  ASSERT_FALSE(last.has_value());
  EXPECT_EQ(capture_error_text(last.error()),
            "stream error: reconnection exhausted after 3 attempts: failed to build stream: device unplugged");
  host->fail_builds(std::nullopt);  // even a returning device does not revive an exhausted stream
  auto later = reconnect_capture_stream(stream, t0 + 10s);
  ASSERT_FALSE(later.has_value());
  EXPECT_EQ(capture_error_text(later.error()), "stream error: reconnection exhausted (3 attempts)");
}

// The lost device cannot be found again, so the attempt falls back to the default. The stream then
// takes its name, rate and channel count from the new device, so a caller must read them again
// after a reopen.
TEST_F(CaptureTest, VanishedDeviceIsReopenedOnTheDefaultAtTheFirstAttempt) {
  add("Speakers", Direction::Output, {44100, 2, SampleFormat::F32});
  add("USB Headset", Direction::Output, {48000, 1, SampleFormat::I16});
  auto stream = open(CaptureKind::Loopback, "USB Headset");
  const auto t0 = stream.last_data_at;
  host->remove_device(Direction::Output, "USB Headset");
  // The first call only notices the loss and starts the 500 ms wait, although a usable default is
  // already there.
  ASSERT_EQ(reconnect_capture_stream(stream, t0), false);
  auto r = reconnect_capture_stream(stream, t0 + 500ms);
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(*r);
  EXPECT_EQ(stream.device_name, "Speakers");
  EXPECT_EQ(stream.sample_rate, 44100u);
  EXPECT_EQ(stream.channels, 2u);
  EXPECT_FALSE(stream.failed->load());
  EXPECT_TRUE(std::holds_alternative<ReconnectIdle>(stream.reconnect));
  EXPECT_EQ(host->open_streams(Direction::Output, "Speakers"), 1u);

  // The new stream delivers.
  host->deliver(Direction::Output, "Speakers", std::vector<float>{0.25f, 0.25f});
  // Two values give one sample because the stream is now stereo; with the old mono layout they
  // would have given two.
  EXPECT_EQ(read_capture_chunk(stream, 8).samples.size(), 1u);
}

// A block delivered during the pause is lost, not held back: after playing again the read returns
// one sample, from the second block alone.
TEST_F(CaptureTest, PausedStreamReceivesNothingUntilPlayedAgain) {
  add("Speakers", Direction::Output);
  auto stream = open(CaptureKind::Loopback);
  ASSERT_TRUE(pause_capture_stream(stream));
  host->deliver(Direction::Output, "Speakers", std::vector<float>{0.5f, 0.5f});
  EXPECT_TRUE(read_capture_chunk(stream, 8).samples.empty());
  ASSERT_TRUE(play_capture_stream(stream));
  host->deliver(Direction::Output, "Speakers", std::vector<float>{0.5f, 0.5f});
  EXPECT_EQ(read_capture_chunk(stream, 8).samples.size(), 1u);
}

TEST_F(CaptureTest, DefaultDeviceNameFollowsTheSystem) {
  // Having no device is a successful answer with no name in it, while a failed query at the end of
  // the test is an error.
  EXPECT_EQ(*default_device_name(*host, CaptureKind::Loopback), std::nullopt);
  add("Speakers", Direction::Output);
  add("Headphones", Direction::Output);
  // The first device added serves as the default until another one is set.
  EXPECT_EQ(*default_device_name(*host, CaptureKind::Loopback), "Speakers");
  host->set_default(Direction::Output, "Headphones");
  EXPECT_EQ(*default_device_name(*host, CaptureKind::Loopback), "Headphones");
  host->fail_default_query("server gone");
  EXPECT_EQ(capture_error_text(default_device_name(*host, CaptureKind::Loopback).error()), "no audio host available");
}

TEST_F(CaptureTest, SessionStreamsOpenLoopbackFirstAndTheMicOnlyWhenEnabled) {
  add("Speakers", Direction::Output);
  add("Microphone", Direction::Input);

  // With the microphone disabled its name is not used: no input stream is opened and
  // mic_on_default stays false.
  auto without_mic = open_session_streams(host, std::nullopt, "Microphone", false);
  ASSERT_TRUE(without_mic.has_value());
  EXPECT_FALSE(without_mic->mic.has_value());
  EXPECT_TRUE(without_mic->loopback_on_default);
  EXPECT_FALSE(without_mic->mic_on_default);
  EXPECT_EQ(host->open_streams(Direction::Input, "Microphone"), 0u);

  auto both = open_session_streams(host, "Speakers", std::nullopt, true);
  ASSERT_TRUE(both.has_value());
  ASSERT_TRUE(both->mic.has_value());
  EXPECT_EQ(both->mic->device_name, "Microphone");
  // "Speakers" is also the default device, yet the flag is false. It tells whether the default was
  // asked for, not which device was opened.
  EXPECT_FALSE(both->loopback_on_default);
  EXPECT_TRUE(both->mic_on_default);

  // The loopback device is available, but one failing stream refuses the whole pair, and no
  // loopback stream may stay open behind the error. The count below relies on without_mic and both
  // still being alive.
  auto bad_mic = open_session_streams(host, std::nullopt, "Webcam", true);
  ASSERT_FALSE(bad_mic.has_value());
  EXPECT_EQ(capture_error_text(bad_mic.error()), "device not found: Webcam");
  EXPECT_EQ(host->open_streams(Direction::Output, "Speakers"), 2u);  // the two above, not the refused one

  auto bad_loopback = open_session_streams(host, "TV", std::nullopt, true);
  ASSERT_FALSE(bad_loopback.has_value());
  EXPECT_EQ(capture_error_text(bad_loopback.error()), "device not found: TV");
}

}  // namespace
}  // namespace parlune::audio
