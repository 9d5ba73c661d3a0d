/*
 * Calls the audio device commands through a command registry and compares their answers with the
 * exact JSON a caller receives. The fixture registers the commands and puts an in-memory audio
 * host into the app's state, where the commands find it. Answers come as Json on success, Failure
 * when the command itself refuses, and Rejection when its arguments cannot be read. The probe
 * command listens in real time and also emits events through the app, so its full run takes at
 * least five seconds.
 */
#include "audio/device_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/memory/audio_devices.h"
#include "support/test_app.h"

namespace parlune::audio {
namespace {

using platform::CommandAnswer;
using platform::SampleFormat;
using platform::memory::DeviceSpec;
using platform::memory::Direction;
using platform::memory::MemoryAudioHost;
using platform::memory::PlaySamples;

// The body is compared as a string, so member order and spacing are part of what the tests fix.
CommandAnswer json(std::string body) { return {CommandAnswer::Kind::Json, std::move(body)}; }
CommandAnswer failure(std::string body) { return {CommandAnswer::Kind::Failure, std::move(body)}; }
CommandAnswer rejection(std::string body) { return {CommandAnswer::Kind::Rejection, std::move(body)}; }

struct DeviceCommandsTest : ::testing::Test {
  DeviceCommandsTest() {
    register_audio_device_commands(commands);
    // The host is filed under the platform interface, not under its in-memory type, because that
    // is the type named for the lookup.
    app->states().add<platform::AudioHost>(host);
  }

  void add(std::string name, Direction direction, std::vector<float> playback = {}) {
    DeviceSpec spec;
    spec.name = std::move(name);
    spec.direction = direction;
    // With one channel a value is a frame, so 48000 values of playback last one second. An empty
    // playback leaves the device silent.
    spec.config = {48000, 1, SampleFormat::F32};
    if (!playback.empty()) spec.playback.push_back(PlaySamples{std::move(playback)});
    host->add_device(std::move(spec));
  }

  // An outer nullopt means the registry did not take the command at all. That is recorded as a
  // failure, and a default answer is returned so the caller can go on comparing.
  CommandAnswer call(std::string name, nlohmann::json arguments = nlohmann::json::object()) {
    auto answer = testing::call_command(commands, *app, std::move(name), std::move(arguments));
    EXPECT_TRUE(answer.has_value()) << "the command was not taken";
    return answer.value_or(CommandAnswer{});
  }

  lib::CommandRegistry commands;
  std::shared_ptr<testing::TestApp> app = std::make_shared<testing::TestApp>();
  std::shared_ptr<MemoryAudioHost> host = std::make_shared<MemoryAudioHost>();
};

TEST_F(DeviceCommandsTest, AllFiveAreRegisteredAgainstTheirRows) {
  // GoogleTest evaluates the streamed message only when the check fails, so front() is not called
  // on an empty list.
  EXPECT_TRUE(commands.problems().empty()) << commands.problems().front();
  EXPECT_EQ(commands.registered_names().size(), 5u);
}

TEST_F(DeviceCommandsTest, ListsDevicesOfTheRequestedDirection) {
  add("Speakers", Direction::Output);
  add("HDMI Output", Direction::Output);
  add("Microphone", Direction::Input);
  // The kind has two spellings per direction and is case-sensitive, so "Output" is refused just
  // like an empty string. The validation failure carries no details.
  const struct {
    const char* kind;
    CommandAnswer answer;
  } cases[] = {
      {"output", json(R"(["Speakers","HDMI Output"])")},
      {"loopback", json(R"(["Speakers","HDMI Output"])")},
      {"input", json(R"(["Microphone"])")},
      {"mic", json(R"(["Microphone"])")},
      {"Output", failure(R"({"code":"Validation","messageId":"error.audio_device"})")},
      {"", failure(R"({"code":"Validation","messageId":"error.audio_device"})")},
  };
  for (const auto& c : cases) EXPECT_EQ(call("list_audio_devices", {{"kind", c.kind}}), c.answer) << c.kind;

  host->fail_enumeration("Connection refused");
  EXPECT_EQ(call("list_audio_devices", {{"kind", "mic"}}),
            failure(R"({"code":"AudioDeviceError","messageId":"error.audio_device","details":)"
                    R"("device selection failed: A backend-specific error has occurred: Connection refused"})"));
  // Listing is still set to fail here, yet the answer is a rejection: the missing argument is
  // noticed before the host is asked.
  EXPECT_EQ(call("list_audio_devices"),
            rejection("invalid args `kind` for command `list_audio_devices`: command list_audio_devices missing "
                      "required key kind"));
}

// The same cause reaches the caller under two codes, AudioDeviceError from the listing and
// AudioProbe from the probe. The probe call also shows that its device argument may be left out.
TEST(DeviceCommands, WithoutAnAudioHostNothingIsFound) {
  lib::CommandRegistry commands;
  register_audio_device_commands(commands);
  auto app = std::make_shared<testing::TestApp>();
  EXPECT_EQ(
      testing::call_command(commands, *app, "list_audio_devices", {{"kind", "output"}}),
      failure(R"({"code":"AudioDeviceError","messageId":"error.audio_device","details":"no audio host available"})"));
  EXPECT_EQ(testing::call_command(commands, *app, "test_audio_capture"),
            failure(R"({"code":"AudioProbe","messageId":"error.audio_device","details":"no audio host available"})"));
}

TEST_F(DeviceCommandsTest, CommandsThatAreNotOfferedAlwaysRefuse) {
  const auto device = failure(
      R"({"code":"Unsupported","messageId":"error.audio_device","details":"Save audio sources through Audio settings."})");
  // The second pass shows that a refusal leaves nothing behind that would change the next answer.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(call("set_audio_device", {{"kind", "mic"}, {"deviceName", "Microphone"}}), device);
    EXPECT_EQ(call("autodetect_loopback"),
              failure(R"({"code":"Unsupported","messageId":"error.audio_device","details":)"
                      R"("Use device selection and the live session meter to verify capture."})"));
    EXPECT_EQ(call("calibrate_echo_gate"),
              failure(R"({"code":"Unsupported","messageId":"error.audio_device","details":)"
                      R"("Echo calibration has not been implemented."})"));
  }
  // The device name may be left out (the system default); the arguments are still read first.
  EXPECT_EQ(call("set_audio_device", {{"kind", "mic"}}), device);
  EXPECT_EQ(call("set_audio_device", {{"kind", "mic"}, {"deviceName", nullptr}}), device);
  // Wrong argument types give a rejection instead of the fixed refusal, which shows that the
  // arguments are read before the command refuses.
  EXPECT_EQ(call("set_audio_device", {{"kind", 1}, {"deviceName", "x"}}).kind, CommandAnswer::Kind::Rejection);
  EXPECT_EQ(call("set_audio_device", {{"kind", "mic"}, {"deviceName", 1}}).kind, CommandAnswer::Kind::Rejection);
}

TEST_F(DeviceCommandsTest, ProbeIsRefusedWhileAnotherRuns) {
  add("Speakers", Direction::Output);
  // Holding the slot here stands in for a running probe. The slot is shared across the process, so
  // the command sees it as taken until this variable is destroyed at the end of the test.
  auto running = ProbeSlot::try_acquire();
  ASSERT_TRUE(running.has_value());
  EXPECT_EQ(call("test_audio_capture", {{"device", nullptr}}),
            failure(R"({"code":"AudioProbeBusy","messageId":"error.audio_device","details":)"
                    R"("Tes tangkapan masih berlangsung. Tunggu lima detik."})"));
  // The refusal comes before any listening, so no progress event is sent even though a usable
  // device exists.
  EXPECT_TRUE(app->events().empty());
}

TEST_F(DeviceCommandsTest, ProbeSearchesOnlyOutputDevices) {
  add("Speakers", Direction::Output);
  add("Microphone", Direction::Input);
  EXPECT_EQ(
      call("test_audio_capture", {{"device", "Microphone"}}),
      failure(R"({"code":"AudioProbe","messageId":"error.audio_device","details":"device not found: Microphone"})"));
  // A failed probe frees the slot at once.
  EXPECT_EQ(call("test_audio_capture", {{"device", "Webcam"}}).body,
            R"({"code":"AudioProbe","messageId":"error.audio_device","details":"device not found: Webcam"})");
}

TEST_F(DeviceCommandsTest, ProbeListensFiveSecondsAndReportsAsItGoes) {
  // Six seconds of sound outlast the five the probe listens, so the tone does not run out during
  // the measurement.
  std::vector<float> tone(48000 * 6);
  for (std::size_t i = 0; i < tone.size(); ++i) {
    tone[i] = 0.05f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 440.0 * static_cast<double>(i) / 48000.0));
  }
  add("Speakers", Direction::Output);
  // Added second, so it is not the default; hearing the tone shows that the named device was
  // opened.
  add("Headphones", Direction::Output, tone);

  const auto start = std::chrono::steady_clock::now();
  const auto answer = call("test_audio_capture", {{"device", "Headphones"}});
  // Only the lower limit is checked, since a loaded machine may take longer.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  ASSERT_EQ(answer.kind, CommandAnswer::Kind::Json) << answer.body;
  // The ordered parser keeps members as they were sent; the default one would sort them by key and
  // hide their wire order.
  const auto result = nlohmann::ordered_json::parse(answer.body);
  EXPECT_EQ(answer.body.substr(0, 11), R"({"peakRms":)");  // members in wire order
  // The loudest window is at least the tone's whole RMS and at most its
  // amplitude, however the blocks of a loaded machine are cut.
  const double peak = result["peakRms"].get<double>();
  // A sine's RMS is its amplitude divided by the square root of two, here about 0.0354. The lower
  // limit is about 0.0334 after the tolerance.
  EXPECT_GE(peak, 0.05 / std::numbers::sqrt2 - 0.002);
  EXPECT_LE(peak, 0.05 + 1e-6);
  EXPECT_EQ(result["detected"], true);
  EXPECT_EQ(result["finished"], true);
  EXPECT_EQ(result["device"], "Headphones");

  const auto events = app->events();
  // About every 100 ms, never closer; a loaded machine may stretch the gaps.
  ASSERT_GE(events.size(), 25u);
  // Five seconds at one event per 100 ms give at most 50 running reports, plus the final one.
  EXPECT_LE(events.size(), 51u);
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].name, "audio-probe");
    EXPECT_EQ(events[i].window, "");  // to every window
    // Exactly the last event is marked finished, so a listener can rely on it to end its display.
    EXPECT_EQ(events[i].payload["finished"], i + 1 == events.size()) << i;
    EXPECT_EQ(events[i].payload.begin().key(), "peakRms");
  }
  // The final event and the command's answer carry the same result, member for member.
  EXPECT_EQ(events.back().payload, result);

  // Over: the next probe is not refused as busy.
  EXPECT_EQ(call("test_audio_capture", {{"device", "Webcam"}}).body,
            R"({"code":"AudioProbe","messageId":"error.audio_device","details":"device not found: Webcam"})");
}

}  // namespace
}  // namespace parlune::audio
