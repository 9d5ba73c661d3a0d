// The practice room in the real desktop program: the window opened as the
// settings page opens it, four own questions from the bank, the first one
// spoken into the null sink (by the engine's system voice, or with an OpenAI key
// by the realtime session), and the recording that follows on the test microphone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop_process.h"
#include "support/realtime_peer.h"
#include "support/temp_dir.h"

namespace parlune::e2e {
namespace {

using namespace std::chrono_literals;

const std::string kTitle = "Parlune | Interview practice";

std::string screenshot(const std::string& window, const std::string& name) {
  std::filesystem::create_directories(PARLUNE_SCREENSHOT_DIR);
  const std::string path = std::string(PARLUNE_SCREENSHOT_DIR) + "/" + name;
  EXPECT_TRUE(run({"import", "-window", window, path}));
  return path;
}

// One pixel of the window as ImageMagick writes it, e.g. "srgb(47,94,168)".
std::string pixel(const std::string& window, int x, int y) {
  const auto shot = std::filesystem::temp_directory_path() / "practice-pixel.png";
  if (!run({"import", "-window", window, shot.string()})) return {};
  return output_of({"convert", shot.string(), "-format", "%[pixel:p{" + std::to_string(x) + "," + std::to_string(y) + "}]",
                    "info:"})
      .value_or("");
}

const std::string kButtonBlue = "srgb(47,94,168)";
const std::string kPanel = "srgb(14,14,14)";

bool click(const std::string& window, int x, int y) {
  return run({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"});
}

// The loudest 16-bit sample recorded from the sink's monitor while `during` runs.
int loudest_on_sink(const std::function<void()>& during) {
  const auto raw = std::filesystem::temp_directory_path() / "practice-sink.raw";
  const auto pid_file = std::filesystem::temp_directory_path() / "practice-sink.pid";
  const std::string start = "parec --device=\"$PARLUNE_TEST_SINK.monitor\" --raw --format=s16le --rate=16000 "
                            "--channels=1 > '" + raw.string() + "' & echo $! > '" + pid_file.string() + "'";
  if (std::system(start.c_str()) != 0) return -1;
  during();
  (void)std::system(("kill $(cat '" + pid_file.string() + "')").c_str());
  std::ifstream in(raw, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  int loudest = 0;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto sample = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) | (bytes[i + 1] << 8));
    loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
  }
  std::filesystem::remove(raw);
  std::filesystem::remove(pid_file);
  return loudest;
}

// The practice window opened, four own questions stored in the bank and picked,
// the position typed: the next Return starts the run.
std::string open_with_four_questions(const std::string& prefix) {
  EXPECT_TRUE(wait_until([] { return visible_windows(kTitle).size() == 1; })) << "the practice window never showed";
  if (visible_windows(kTitle).empty()) return {};
  const std::string window = visible_windows(kTitle).front();
  // The set-up form is painted once its start button is.
  EXPECT_TRUE(wait_until([&] { return pixel(window, 846, 687) == kButtonBlue; }, 60s)) << "the set-up never painted";
  screenshot(window, prefix + "setup.png");

  // The bank's input; each question stored shows one more row under its heading (the newest first).
  EXPECT_TRUE(click(window, 518, 497));
  const std::vector<std::string> questions = {"Tell me about yourself.", "Why this role?", "A hard bug you fixed?",
                                              "Your next step?"};
  for (std::size_t i = 0; i < questions.size(); ++i) {
    EXPECT_TRUE(run({"xdotool", "type", "--delay", "5", questions[i]}));
    EXPECT_TRUE(run({"xdotool", "key", "Return"}));
    const int row = 592 + 45 * static_cast<int>(i);
    EXPECT_TRUE(wait_until([&] { return pixel(window, 213, row) != kPanel; })) << "question " << i << " not stored";
  }
  for (int y : {592, 637, 682, 727}) EXPECT_TRUE(click(window, 213, y));
  screenshot(window, prefix + "bank.png");
  EXPECT_TRUE(click(window, 363, 221));
  EXPECT_TRUE(run({"xdotool", "type", "--delay", "5", "Data Engineer"}));
  return window;
}

// Starts the run: the question is heard on the null sink, then the microphone
// opens ("Finish answer" is the blue button).
void start_and_hear_the_question(const std::string& window) {
  const int loudest = loudest_on_sink([&] {
    ASSERT_TRUE(run({"xdotool", "key", "Return"}));
    EXPECT_TRUE(wait_until([&] { return pixel(window, 632, 488) == kButtonBlue; }, 30s)) << "no recording followed";
  });
  EXPECT_GT(loudest, 1000) << "the question was not heard on the null sink";
}

TEST(PracticeRoom, AQuestionIsSpokenAndTheAnswerRecorded) {
  if (std::getenv("PARLUNE_TEST_SINK") == nullptr) GTEST_SKIP() << "no PulseAudio in this headless desktop";
  DesktopProcess desktop({"PARLUNE_TEST_SHOW_PRACTICE="});
  const auto window = open_with_four_questions("practice_");
  ASSERT_FALSE(window.empty());
  start_and_hear_the_question(window);
  screenshot(window, "practice_room_recording.png");
}

TEST(PracticeRoom, WithAnOpenAiKeyTheRealtimeVoiceReadsTheQuestion) {
  if (std::getenv("PARLUNE_TEST_SINK") == nullptr) GTEST_SKIP() << "no PulseAudio in this headless desktop";
  // A second of loud 24 kHz PCM, the answer of the realtime session.
  test::RealtimePeer realtime(nlohmann::json::array(
      {{{"await", "session.update"}}, {{"send", {{"type", "session.updated"}}}}, {{"await", "response.create"}},
       {{"audio", 48'000}}, {{"send", {{"type", "response.done"}, {"response", {{"status", "completed"}}}}}}}));
  test::TempDir files;
  const auto ca = files.path() / "ca.pem";
  std::ofstream(ca) << realtime.ca_pem();
  // The key as the program stores it; no Groq key, so the realtime route answers.
  ASSERT_TRUE(run({"sh", "-c",
                   "printf sk-desktop | secret-tool store --label=parlune xdg:schema mirtoai-desktop.GenericCredential "
                   "service mirtoai-desktop username openai_api_key"}));
  {
    DesktopProcess desktop({"PARLUNE_TEST_SHOW_PRACTICE=", "PARLUNE_TEST_OPENAI_REALTIME_ORIGIN=" + realtime.origin(),
                            "PARLUNE_TEST_CA_FILE=" + ca.string()});
    const auto window = open_with_four_questions("practice_realtime_");
    ASSERT_FALSE(window.empty());
    start_and_hear_the_question(window);
    screenshot(window, "practice_realtime_recording.png");
  }
  (void)run({"secret-tool", "clear", "service", "mirtoai-desktop", "username", "openai_api_key"});
  const auto asked = realtime.next_connection();
  ASSERT_TRUE(asked);
  ASSERT_EQ(asked->texts.size(), 2u);
  const auto create = nlohmann::json::parse(asked->texts[1]);
  const std::string instructions = create["response"]["instructions"];
  // The newest question of the bank comes first.
  EXPECT_TRUE(instructions.ends_with(R"(Text: "Your next step?")")) << instructions;
}

}  // namespace
}  // namespace parlune::e2e
