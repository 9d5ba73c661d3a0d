// A meeting in the real desktop program: its set-up on GTK, WebKit and the
// headless desktop's PulseAudio, the session started from the settings page as
// its launcher starts it, paplay speech in the null sink recorded from its
// monitor and cut by the voice model, then run through the local engine on the
// generated model. No key and no network: a meeting needs neither.
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "desktop_gui/page_driver.h"
#include "desktop_gui/set_up_user.h"
#include "local_stt/model_catalog.h"
#include "platform/linux/linux_desktop.h"
#include "support/process.h"
#include "support/speech.h"
#include "support/temp_database.h"
#include "support/tiny_whisper_model.h"

namespace parlune::platform::linux_desktop {
namespace {

// Records every copilot event the page hears, then starts the session.
const char* const kStart = R"js(
const bridge = window.__PARLUNE_BRIDGE__;
window.__copilot = [];
await bridge.listen("copilot-event", (event) => window.__copilot.push(event.payload));
return await bridge.invoke("start_session", { profileId: "" });
)js";

const char* const kTranscribed =
    "window.__copilot.some((e) => e.type === 'sessionMetrics' && e.payload.metrics.localProcessingRatio !== null)";

bool seed_meeting_on_local_engine(const std::filesystem::path& data_folder) {
  const auto model =
      data_folder / "models" / local_stt::model_catalog()->file(local_stt::LocalWhisperModel::tiny).file_name;
  std::filesystem::create_directories(model.parent_path());
  std::error_code error;
  std::filesystem::copy_file(test::tiny_whisper_model_file(), model, error);
  return !error && seed_set_up_user(data_folder) &&
         test::run_program(
             {"sqlite3", (data_folder / "mirtoai.db").string(),
              "UPDATE settings SET value = json_set(value, '$.mode', 'meeting') WHERE key = 'assistant_config';"
              "INSERT INTO settings VALUES ('app_preferences', "
              "'{\"consentAccepted\":true,\"transcriptionEngine\":\"localWhisper\",\"localWhisperModel\":\"tiny\"}')"
              ";"});
}

TEST(DesktopLiveSession, AMeetingRecordsTheSinkThroughTheLocalEngine) {
  const char* sink = std::getenv("PARLUNE_TEST_SINK");
  if (sink == nullptr) GTEST_SKIP() << "no PulseAudio in this headless desktop";
  gtk_init(nullptr, nullptr);
  test::TempFolder home;
  setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  const auto data_folder = home.path() / "com.mirtoai.desktop";
  // The generated model stands in for the published one for this run.
  local_stt::ScopedModelCatalog catalog(test::tiny_model_catalog());
  ASSERT_TRUE(seed_meeting_on_local_engine(data_folder));
  const auto wav = home.path() / "meeting.wav";
  ASSERT_TRUE(test::speak_to_wav("Let us review the quarterly numbers now.", wav, 48000, 2));
  LinuxDesktop desktop(data_folder);
  PageDriver driver(desktop.desktop().windows, "settings");

  nlohmann::json events;
  const auto run = run_program_with(desktop, driver, [&](std::string&) {
    driver.wait_for("document.querySelector('.settings-shell')");
    const auto id = driver.evaluate(kStart);
    if (!id.is_string()) throw std::runtime_error("start_session answered " + id.dump());
    if (!test::run_program({"paplay", std::string("--device=") + sink, wav.string()})) {
      throw std::runtime_error("paplay failed");
    }
    driver.wait_for(kTranscribed);
    driver.evaluate("return await window.__PARLUNE_BRIDGE__.invoke('stop_session', {});");
    driver.wait_for("window.__copilot.some((e) => e.type === 'sessionState' && e.payload.state === 'stopped')");
    events = driver.evaluate("return window.__copilot;");
  });
  unsetenv("XDG_DATA_HOME");
  ASSERT_EQ(run.failure, "");
  EXPECT_EQ(run.code, 0) << run.errors;

  bool loading = false;
  bool loaded = false;
  for (const auto& event : events) {
    if (event["type"] != "sessionMetrics") continue;
    const auto& metrics = event["payload"]["metrics"];
    EXPECT_EQ(metrics["generationEnabled"], false);
    loading = loading || metrics["modelLoading"] == true;
    loaded = loaded || (loading && metrics["modelLoading"] == false && metrics["localSegments"] >= 1);
  }
  EXPECT_TRUE(loading);
  EXPECT_TRUE(loaded);
  EXPECT_EQ(test::program_output(
                {"sqlite3", (data_folder / "mirtoai.db").string(), "SELECT title, ended_at IS NOT NULL FROM sessions"}),
            std::string("Rapat \u2014 Konteks umum|1\n"));
}

}  // namespace
}  // namespace parlune::platform::linux_desktop
