// The real parlune_test_host binary, driven over HTTP as outside checks drive it.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/sha256.h"
#include "event_reader.h"
#include "host_process.h"
#include "support/http_peer.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/tiny_whisper_model.h"

namespace parlune::host {
namespace {

// Walks one host through its whole life: who may call, how wrong calls are answered, one event on
// the stream, then a stop that also ends that stream.
TEST(TestHostBinary, ServesCommandsAndEventsBehindItsTokenAndStopsInOrder) {
  HostProcess host;
  ASSERT_TRUE(host.started()) << host.output();
  EXPECT_TRUE(std::filesystem::is_directory(host.data_folder()));
  EXPECT_TRUE(std::filesystem::is_regular_file(host.data_folder() / "mirtoai.db"));
  auto client = host.client();

  // This client sends no token at first, so the host must answer 401 before it looks at the
  // command.
  httplib::Client stranger("127.0.0.1", host.port());
  auto refused = stranger.Post("/invoke/installation_locale", "{}", "application/json");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 401);
  stranger.set_default_headers({{"Authorization", "Bearer " + std::string(64, '0')}});
  EXPECT_EQ(stranger.Get("/events")->status, 401);

  // An argument the command does not know is ignored, not refused.
  auto locale = client.Post("/invoke/installation_locale", "{\"ignored\": [1]}", "application/json");
  ASSERT_TRUE(locale);
  EXPECT_EQ(locale->status, 200);
  EXPECT_EQ(locale->body, "\"en-US\"");  // no installer-locale.txt beside the host

  // One letter more than the real command name, to show that names must match exactly.
  auto unknown = client.Post("/invoke/installation_locales", "{}", "application/json");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, 404);

  auto rejected = client.Post("/invoke/set_unsaved_changes", "{}", "application/json");
  EXPECT_EQ(rejected->status, 400);
  EXPECT_EQ(rejected->body,
            "invalid args `dirty` for command `set_unsaved_changes`: "
            "command set_unsaved_changes missing required key dirty");

  // The same command with the same arguments is refused for the overlay and accepted below without
  // the header, so the answer depends on the calling window.
  auto forbidden = client.Post("/invoke/set_unsaved_changes", {{"X-Parlune-Window", "overlay"}}, "{\"dirty\": true}",
                               "application/json");
  EXPECT_EQ(forbidden->status, 422);
  EXPECT_EQ(forbidden->body, R"({"code":"Forbidden","messageId":"error.permission_denied"})");
  EXPECT_EQ(client.Post("/invoke/set_unsaved_changes", "{\"dirty\": true}", "application/json")->body, "null");

  // The reader must be connected before the emit, as the hub keeps no past events for late
  // clients.
  EventReader events(host.port(), host.token());
  ASSERT_TRUE(events.connected());
  EXPECT_EQ(client.Post("/test/emit", R"({"event": "history-changed", "payload": null})", "application/json")->status,
            204);
  // Compares the complete frame, so a stray "target" key would fail; the hub adds that key only
  // for a targeted event.
  EXPECT_EQ(events.next(), nlohmann::json::parse(R"({"event": "history-changed", "payload": null})"));

  EXPECT_EQ(host.stop(), 0) << host.output();
  // Stopping the host has to close its event hub, which ends the streams still open.
  EXPECT_TRUE(events.wait_until_ended());
}

// One second of a 440 Hz tone at 48 kHz stereo, as a 16-bit PCM WAV file.
std::string tone_wav() {
  constexpr std::uint32_t kRate = 48000;
  constexpr std::uint16_t kChannels = 2;
  std::vector<std::int16_t> samples;
  for (std::uint32_t i = 0; i < kRate; ++i) {
    // A peak of 9000 stays well inside the 16-bit limit of 32767, so the cast cannot overflow.
    const auto value = static_cast<std::int16_t>(9000 * std::sin(2 * M_PI * 440.0 * i / kRate));
    // Puts the same value in each channel, which gives the interleaved left-right order that WAV
    // expects.
    samples.insert(samples.end(), kChannels, value);
  }
  std::string wav;
  auto put32 = [&](std::uint32_t v) {
    // WAV numbers are little-endian: 48000, or 0xBB80, is written as the bytes 80 BB 00 00.
    for (int i = 0; i < 4; ++i) wav.push_back(static_cast<char>(v >> (8 * i)));
  };
  auto put16 = [&](std::uint16_t v) {
    for (int i = 0; i < 2; ++i) wav.push_back(static_cast<char>(v >> (8 * i)));
  };
  // 48000 frames of 2 channels make 96000 samples, and at 2 bytes each that is 192000 bytes.
  const std::uint32_t data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
  wav += "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
  // for the data header make 36, so 192036 in all.
  put32(36 + data_bytes);
  wav += "WAVEfmt ";
  // The format chunk holds 16 bytes: type 1 for PCM, the channels, the rate, 192000 bytes a
  // second, 4 bytes a frame and 16 bits a sample.
  put32(16);
  put16(1);
  put16(kChannels);
  put32(kRate);
  put32(kRate * kChannels * 2);
  put16(kChannels * 2);
  put16(16);
  wav += "data";
  put32(data_bytes);
  // Copies the samples as they lie in memory, which fits the format only on a little-endian
  // machine.
  wav.append(reinterpret_cast<const char*>(samples.data()), data_bytes);
  return wav;
}

TEST(TestHostBinary, EndsOnSigtermSentAtOnceAfterItsLine) {
  // The listening line promises that a stop signal is honoured from then on:
  // a signal sent straight after it must end the host, in every round.
  for (int round = 0; round < 10; ++round) {
    // A new process each round, because a signal that comes too early shows up only by timing and
    // a single run could miss it.
    HostProcess host;
    ASSERT_TRUE(host.started()) << host.output();
    EXPECT_EQ(host.stop(), 0) << "round " << round;
  }
}

TEST(TestHostBinary, DownloadsAModelFromTheLoopbackPublisherItIsGiven) {
  const std::string model = test::tiny_whisper_model_bytes();
  // The digest and the size in the catalog come from the very bytes the publisher serves, so the
  // download can pass its checks without a real model.
  base::Sha256 digest;
  digest.update(model);
  test::HttpPeer publisher;
  // The pattern accepts any revision and file name under the repository path, so the test does not
  // fix either.
  publisher.get("/ggerganov/whisper.cpp/resolve/.*", [&](const test::PeerRequest&, httplib::Response& response) {
    response.set_content(model, "application/octet-stream");
  });
  test::TempDir folder;
  const auto catalog = folder.path() / "catalog.json";
  // The temporary stream closes at the end of this statement, so the catalog is complete on disk
  // before the host starts.
  std::ofstream(catalog) << nlohmann::json{{"tiny", {{"size", model.size()}, {"sha256", digest.hex_digest()}}}}.dump();
  // Set only around the host's construction: the child inherits both values, and hosts started
  // later do not.
  setenv("PARLUNE_TEST_MODEL_HOST", publisher.origin().c_str(), 1);
  setenv("PARLUNE_TEST_MODEL_CATALOG", catalog.c_str(), 1);
  HostProcess host;
  unsetenv("PARLUNE_TEST_MODEL_HOST");
  unsetenv("PARLUNE_TEST_MODEL_CATALOG");
  ASSERT_TRUE(host.started()) << host.output();

  auto client = host.client();
  // The call returns only after the download is done, so the client gets a longer read limit.
  client.set_read_timeout(std::chrono::seconds(60));
  auto downloaded = client.Post("/invoke/download_local_model", R"({"model": "tiny"})", "application/json");
  ASSERT_TRUE(downloaded);
  EXPECT_EQ(downloaded->status, 200) << downloaded->body;
  const auto status = nlohmann::json::parse(client.Post("/invoke/local_models_status", "{}", "application/json")->body);
  EXPECT_EQ(status[0]["installed"], true);
  EXPECT_EQ(status[0]["downloadBytes"], model.size());
}

// Adds one device of each kind, then checks that the list commands and the capture probe work from
// these recordings.
TEST(TestHostBinary, ScriptedAudioDevicesAnswerTheDeviceCommands) {
  HostProcess host;
  ASSERT_TRUE(host.started()) << host.output();
  auto client = host.client();

  EXPECT_EQ(client.Post("/test/audio/loopback?name=Speakers", tone_wav(), "audio/wav")->status, 204);
  EXPECT_EQ(client.Post("/test/audio/mic?name=Headset", tone_wav(), "audio/wav")->status, 204);
  // Four bytes are no complete WAV, and the microphone list below shows that the refused upload
  // left no device behind.
  EXPECT_EQ(client.Post("/test/audio/mic?name=Broken", "RIFF", "audio/wav")->status, 400);

  EXPECT_EQ(client.Post("/invoke/list_audio_devices", R"({"kind": "loopback"})", "application/json")->body,
            R"(["Speakers"])");
  EXPECT_EQ(client.Post("/invoke/list_audio_devices", R"({"kind": "mic"})", "application/json")->body,
            R"(["Headset"])");

  // Opened before the probe starts, so the first frame read afterwards is the probe's own event.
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

namespace parlune::host {
namespace {

// A failed request gives a null value of size 0, so the caller's size check fails cleanly where
// parsing a missing body could not.
nlohmann::json windows_of(httplib::Client& client) {
  auto listed = client.Get("/test/windows");
  return listed && listed->status == 200 ? nlohmann::json::parse(listed->body) : nlohmann::json();
}

TEST(TestHostBinary, RunsTheDesktopSetUpOnItsInMemoryWindows) {
  HostProcess host;
  ASSERT_TRUE(host.started()) << host.output();
  auto client = host.client();
  EXPECT_TRUE(std::filesystem::exists(host.data_folder() / "mirtoai.db"));

  // The checks below go by position: index 0 is the overlay, hidden at the start, and index 1 the
  // visible settings window.
  auto windows = windows_of(client);
  ASSERT_EQ(windows.size(), 2u) << windows.dump();
  EXPECT_EQ(windows[0]["label"], "overlay");
  EXPECT_EQ(windows[0]["visible"], false);
  EXPECT_EQ(windows[1]["label"], "settings");
  EXPECT_EQ(windows[1]["visible"], true);
  EXPECT_EQ(windows[1]["protected"], false);

  // toggleHidden shows the hidden overlay; the release changes nothing.
  EventReader events(host.port(), host.token());
  // Sends the press and then the release. If the release toggled as well, the overlay would be
  // hidden again by the time it is checked.
  for (const bool pressed : {true, false}) {
    const nlohmann::json press{{"combo", "ctrl+alt+h"}, {"pressed", pressed}};
    EXPECT_EQ(client.Post("/test/shortcut", press.dump(), "application/json")->status, 204);
  }
  EXPECT_EQ((*events.next())["event"], "copilot-event");
  EXPECT_EQ(windows_of(client)[0]["visible"], true);
  // A well-formed combination with no shortcut behind it gives 404, while a key name that cannot
  // be read gives 400.
  EXPECT_EQ(client.Post("/test/shortcut", R"({"combo": "Ctrl+Alt+F12", "pressed": true})", "application/json")->status,
            404);
  EXPECT_EQ(client.Post("/test/shortcut", R"({"combo": "Ctrl+Nope", "pressed": true})", "application/json")->status,
            400);

  // Asks for an opacity of 0.2 and gets 0.4 back: the value is raised to the lowest one allowed,
  // and the answer reports what was applied.
  auto mode = client.Post("/invoke/set_window_mode", R"({"clickThrough": true, "bgOpacity": 0.2})", "application/json");
  ASSERT_EQ(mode->status, 200);
  EXPECT_EQ(mode->body, R"({"stealth":false,"clickThrough":true,"hidden":false,"bgOpacity":0.4})");
  EXPECT_EQ(windows_of(client)[0]["clickThrough"], true);

  // The framework's window operations, under the calling window's grants.
  const httplib::Headers overlay{{"X-Parlune-Window", "overlay"}};
  // %7C is the escaped "|" of the command name. The move is then read back twice, through the
  // command and through the window list, to show that both see the same window.
  auto moved = client.Post("/invoke/plugin:window%7Cset_position", overlay, R"({"position": {"x": 40, "y": 30}})",
                           "application/json");
  ASSERT_EQ(moved->status, 200) << moved->body;
  EXPECT_EQ(moved->body, "null");
  EXPECT_EQ(client.Post("/invoke/plugin:window%7Couter_position", overlay, "{}", "application/json")->body,
            R"({"x":40,"y":30})");
  EXPECT_EQ(windows_of(client)[0]["bounds"]["x"], 40);
  // Without the overlay header the call comes from another window, which lacks the grant for
  // dragging.
  auto refused = client.Post("/invoke/plugin:window%7Cstart_dragging", "{}", "application/json");
  EXPECT_EQ(refused->status, 400);
  EXPECT_EQ(refused->body, "Command plugin:window|start_dragging not allowed by ACL");
  // The command is one the overlay could use; it fails here because the named window is not open.
  auto closed = client.Post("/invoke/plugin:window%7Couter_position", {{"X-Parlune-Window", "practice"}}, "{}",
                            "application/json");
  EXPECT_EQ(closed->status, 400);
  EXPECT_EQ(closed->body, "window practice is not open");

  // After app_exit the host may already be ending by itself, and stop must still report exit code
  // 0.
  EXPECT_EQ(client.Post("/invoke/app_exit", "{}", "application/json")->body, "null");
  EXPECT_EQ(host.stop(), 0) << host.output();
}

// Loads the pages as a browser would, first with plain requests to check the markup and headers,
// then in a real Chromium to see the scripts run.
TEST(TestHostBinary, ServesThePagesWithABootstrapAndAPolicyNamingTheHost) {
  HostProcess host;
  ASSERT_TRUE(host.started()) << host.output();
  httplib::Client browser("127.0.0.1", host.port());  // no token, as a page loads
  const std::string origin = "http://127.0.0.1:" + std::to_string(host.port());

  auto page = browser.Get("/settings");
  ASSERT_TRUE(page);
  ASSERT_EQ(page->status, 200);
  // The bootstrap script comes first in the head, so it runs before the page's own scripts, which
  // need what it sets up.
  EXPECT_NE(page->body.find(R"(<head><script src="/__parlune/bootstrap.js?window=settings"></script>)"),
            std::string::npos);
  const auto policy = page->get_header_value("Content-Security-Policy");
  // The policy must name the origin with this run's port, or the browser would block the page's
  // calls to the host.
  EXPECT_NE(policy.find("connect-src ipc: " + origin + ";"), std::string::npos) << policy;
  EXPECT_NE(policy.find("script-src 'self' 'sha256-"), std::string::npos) << policy;

  auto bootstrap = browser.Get("/__parlune/bootstrap.js?window=settings");
  // A page loads without the token and gets it from this script for its later calls.
  EXPECT_NE(bootstrap->body.find("\"token\":\"" + host.token() + "\""), std::string::npos);
  EXPECT_EQ(bootstrap->get_header_value("Content-Type"), "text/javascript");
  // A missing header reads as an empty string, so this checks that an image is served without a
  // policy.
  EXPECT_EQ(browser.Get("/brand/parlune.svg")->get_header_value("Content-Security-Policy"), "");
  // Pages open without a token, but the test routes and the event stream do not, even with a wrong
  // token in the query.
  EXPECT_EQ(browser.Get("/test/windows")->status, 401);
  EXPECT_EQ(browser.Get("/events?token=nope")->status, 401);

  // Chromium runs the settings page against the host over the page bridge; its
  // time limit only ends a load that hangs, so it is far above a loaded machine's.
  const auto dom = test::program_output({"chromium", "--headless", "--no-sandbox", "--disable-gpu", "--timeout=30000",
                                         "--dump-dom", origin + "/settings.html"});
  ASSERT_TRUE(dom);
  // The dump shows the page after its scripts ran, so the language attribute tells whether they
  // got that far.
  EXPECT_NE(dom->find("lang=\"en-US\""), std::string::npos) << "the page scripts did not run";
  EXPECT_NE(dom->find("id=\"root\"><"), std::string::npos) << "the page did not render:\n" << dom->substr(0, 2000);
  EXPECT_EQ(host.stop(), 0) << host.output();
}

}  // namespace
}  // namespace parlune::host
