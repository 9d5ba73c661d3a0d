// The real parlune_test_host binary, driven over HTTP as outside checks drive it.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "event_reader.h"
#include "host_process.h"

namespace parlune::host {
namespace {

TEST(TestHostBinary, ServesCommandsAndEventsBehindItsTokenAndStopsInOrder) {
  HostProcess host;
  ASSERT_TRUE(host.started()) << host.output();
  EXPECT_TRUE(std::filesystem::is_directory(host.data_folder()));
  EXPECT_TRUE(std::filesystem::is_regular_file(host.data_folder() / "mirtoai.db"));
  auto client = host.client();

  httplib::Client stranger("127.0.0.1", host.port());
  auto refused = stranger.Post("/invoke/installation_locale", "{}", "application/json");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 401);
  stranger.set_default_headers({{"Authorization", "Bearer " + std::string(64, '0')}});
  EXPECT_EQ(stranger.Get("/events")->status, 401);

  auto locale = client.Post("/invoke/installation_locale", "{\"ignored\": [1]}", "application/json");
  ASSERT_TRUE(locale);
  EXPECT_EQ(locale->status, 200);
  EXPECT_EQ(locale->body, "\"en-US\"");  // no installer-locale.txt beside the host

  auto unknown = client.Post("/invoke/installation_locales", "{}", "application/json");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, 404);
  auto not_built_yet = client.Post("/invoke/stop_session", "", "application/json");
  EXPECT_EQ(not_built_yet->status, 404);

  auto rejected = client.Post("/invoke/set_unsaved_changes", "{}", "application/json");
  EXPECT_EQ(rejected->status, 400);
  EXPECT_EQ(rejected->body,
            "invalid args `dirty` for command `set_unsaved_changes`: "
            "command set_unsaved_changes missing required key dirty");

  auto forbidden = client.Post("/invoke/set_unsaved_changes", {{"X-Parlune-Window", "overlay"}}, "{\"dirty\": true}",
                               "application/json");
  EXPECT_EQ(forbidden->status, 422);
  EXPECT_EQ(forbidden->body, R"({"code":"Forbidden","messageId":"error.permission_denied"})");
  EXPECT_EQ(client.Post("/invoke/set_unsaved_changes", "{\"dirty\": true}", "application/json")->body, "null");

  EventReader events(host.port(), host.token());
  ASSERT_TRUE(events.connected());
  EXPECT_EQ(client.Post("/test/emit", R"({"event": "history-changed", "payload": null})", "application/json")->status,
            204);
  EXPECT_EQ(events.next(), nlohmann::json::parse(R"({"event": "history-changed", "payload": null})"));

  EXPECT_EQ(host.stop(), 0) << host.output();
  EXPECT_TRUE(events.wait_until_ended());
}


// One second of a 440 Hz tone at 48 kHz stereo, as a 16-bit PCM WAV file.
std::string tone_wav() {
  constexpr std::uint32_t kRate = 48000;
  constexpr std::uint16_t kChannels = 2;
  std::vector<std::int16_t> samples;
  for (std::uint32_t i = 0; i < kRate; ++i) {
    const auto value = static_cast<std::int16_t>(9000 * std::sin(2 * M_PI * 440.0 * i / kRate));
    samples.insert(samples.end(), kChannels, value);
  }
  std::string wav;
  auto put32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) wav.push_back(static_cast<char>(v >> (8 * i))); };
  auto put16 = [&](std::uint16_t v) { for (int i = 0; i < 2; ++i) wav.push_back(static_cast<char>(v >> (8 * i))); };
  const std::uint32_t data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
  wav += "RIFF";
  put32(36 + data_bytes);
  wav += "WAVEfmt ";
  put32(16);
  put16(1);
  put16(kChannels);
  put32(kRate);
  put32(kRate * kChannels * 2);
  put16(kChannels * 2);
  put16(16);
  wav += "data";
  put32(data_bytes);
  wav.append(reinterpret_cast<const char*>(samples.data()), data_bytes);
  return wav;
}

TEST(TestHostBinary, ScriptedAudioDevicesAnswerTheDeviceCommands) {
  HostProcess host;
  ASSERT_TRUE(host.started()) << host.output();
  auto client = host.client();

  EXPECT_EQ(client.Post("/test/audio/loopback?name=Speakers", tone_wav(), "audio/wav")->status, 204);
  EXPECT_EQ(client.Post("/test/audio/mic?name=Headset", tone_wav(), "audio/wav")->status, 204);
  EXPECT_EQ(client.Post("/test/audio/mic?name=Broken", "RIFF", "audio/wav")->status, 400);

  EXPECT_EQ(client.Post("/invoke/list_audio_devices", R"({"kind": "loopback"})", "application/json")->body,
            R"(["Speakers"])");
  EXPECT_EQ(client.Post("/invoke/list_audio_devices", R"({"kind": "mic"})", "application/json")->body,
            R"(["Headset"])");

  EventReader events(host.port(), host.token());
  ASSERT_TRUE(events.connected());
  client.set_read_timeout(std::chrono::seconds(20));  // the probe listens for five seconds
  auto probe = client.Post("/invoke/test_audio_capture", R"({"device": "Speakers"})", "application/json");
  ASSERT_TRUE(probe);
  ASSERT_EQ(probe->status, 200) << probe->body;
  const auto result = nlohmann::json::parse(probe->body);
  EXPECT_TRUE(result["detected"].get<bool>()) << probe->body;
  EXPECT_EQ(result["device"], "Speakers");
  const auto first_event = events.next();
  ASSERT_TRUE(first_event);
  EXPECT_EQ((*first_event)["event"], "audio-probe");

  EXPECT_EQ(host.stop(), 0) << host.output();
}

}  // namespace
}  // namespace parlune::host
