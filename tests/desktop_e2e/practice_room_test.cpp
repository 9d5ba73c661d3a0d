// The practice room in the real desktop program: the window opened as the
// settings page opens it, four own questions from the bank, the first one
// spoken into the null sink (by the engine's system voice, or with an OpenAI key
// by the realtime session), and the recording that follows on the test
// microphone. Controls are found by their accessible names, as a screen reader
// finds them, and every wait has a bound.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include <nlohmann/json.hpp>

#include "accessible_tree.h"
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

// A control of the practice window, by its role and accessible name.
AccessibleTarget control(const std::string& role, const std::string& name) { return {kTitle, role, name}; }

// The loudest 16-bit sample recorded from the sink's monitor while `during` runs.
int loudest_on_sink(const std::function<void()>& during) {
  const auto raw = std::filesystem::temp_directory_path() / "practice-sink.raw";
  const auto pid_file = std::filesystem::temp_directory_path() / "practice-sink.pid";
  const std::string start =
      "parec --device=\"$PARLUNE_TEST_SINK.monitor\" --raw --format=s16le --rate=16000 "
      "--channels=1 > '" +
      raw.string() + "' & echo $! > '" + pid_file.string() + "'";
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

// The practice window opened, four own questions stored in the bank and
// picked, the role typed.
std::string open_with_four_questions(const std::string& prefix) {
  EXPECT_TRUE(wait_until([] { return visible_windows(kTitle).size() == 1; })) << "the practice window never showed";
  const auto shown = visible_windows(kTitle);
  if (shown.empty()) return {};
  const std::string window = shown.front();
  EXPECT_TRUE(wait_for_accessible(control("push button", "Start practice"), 60s)) << "the set-up never showed";
  screenshot(window, prefix + "setup.png");

  // Each question stored shows its own check box in the bank.
  const std::vector<std::string> questions = {"Tell me about yourself.", "Why this role?", "A hard bug you fixed?",
                                              "Your next step?"};
  for (const auto& question : questions) {
    EXPECT_TRUE(click_accessible(control("entry", "Personal question"))) << "no field for a personal question";
    EXPECT_TRUE(run({"xdotool", "type", "--delay", "5", question}));
    EXPECT_TRUE(run({"xdotool", "key", "Return"}));
    EXPECT_TRUE(wait_for_accessible(control("check box", question))) << question << " not stored";
  }
  for (const auto& question : questions) EXPECT_TRUE(click_accessible(control("check box", question)));
  EXPECT_TRUE(wait_for_accessible(control("unknown", "Question bank 4 / 4"))) << "the four questions were not picked";
  screenshot(window, prefix + "bank.png");
  EXPECT_TRUE(click_accessible(control("entry", "Role")));
  EXPECT_TRUE(run({"xdotool", "type", "--delay", "5", "Data Engineer"}));
  return window;
}

// Starts the run: the question is heard on the null sink, then the microphone
// opens ("Finish answer" is offered).
void start_and_hear_the_question() {
  const int loudest = loudest_on_sink([&] {
    ASSERT_TRUE(click_accessible(control("push button", "Start practice")));
    EXPECT_TRUE(wait_for_accessible(control("push button", "Finish answer"), 60s)) << "no recording followed";
  });
  EXPECT_GT(loudest, 1000) << "the question was not heard on the null sink";
}

TEST(PracticeRoom, AQuestionIsSpokenAndTheAnswerRecorded) {
  if (std::getenv("PARLUNE_TEST_SINK") == nullptr) GTEST_SKIP() << "no PulseAudio in this headless desktop";
  DesktopProcess desktop({"PARLUNE_TEST_SHOW_PRACTICE=", "NO_AT_BRIDGE=0"});
  const auto window = open_with_four_questions("practice_");
  ASSERT_FALSE(window.empty());
  start_and_hear_the_question();
  screenshot(window, "practice_room_recording.png");
  // An answer spoken into the microphone; without a key it cannot be
  // transcribed, and the page says so and where to connect one.
  test::TempDir files;
  const auto answer = (files.path() / "answer.wav").string();
  ASSERT_TRUE(run({"espeak-ng", "-w", answer, "I built Go services at Acme for three years."}));
  ASSERT_TRUE(run({"paplay", std::string("--device=") + std::getenv("PARLUNE_TEST_MIC_FEED"), answer}));
  ASSERT_TRUE(click_accessible(control("push button", "Finish answer")));
  EXPECT_TRUE(wait_for_accessible_text(kTitle, "Connect your AI service API key in AI connection first.", 60s));
  EXPECT_TRUE(wait_for_accessible(control("entry", "Type your answer"))) << "typing the answer is not offered";
  screenshot(window, "practice_room_no_key.png");
}

TEST(PracticeRoom, WithAnOpenAiKeyTheRealtimeVoiceReadsTheQuestion) {
  if (std::getenv("PARLUNE_TEST_SINK") == nullptr) GTEST_SKIP() << "no PulseAudio in this headless desktop";
  // A second of loud 24 kHz PCM, the answer of the realtime session.
  test::RealtimePeer realtime(
      nlohmann::json::array({{{"await", "session.update"}},
                             {{"send", {{"type", "session.updated"}}}},
                             {{"await", "response.create"}},
                             {{"audio", 48'000}},
                             {{"send", {{"type", "response.done"}, {"response", {{"status", "completed"}}}}}}}));
  test::TempDir files;
  const auto ca = files.path() / "ca.pem";
  std::ofstream(ca) << realtime.ca_pem();
  // The key as the program stores it; no Groq key, so the realtime route answers.
  ASSERT_TRUE(run({"sh", "-c",
                   "printf sk-desktop | secret-tool store --label=parlune xdg:schema mirtoai-desktop.GenericCredential "
                   "service mirtoai-desktop username openai_api_key"}));
  {
    DesktopProcess desktop({"PARLUNE_TEST_SHOW_PRACTICE=", "NO_AT_BRIDGE=0",
                            "PARLUNE_TEST_OPENAI_REALTIME_ORIGIN=" + realtime.origin(),
                            "PARLUNE_TEST_CA_FILE=" + ca.string()});
    const auto window = open_with_four_questions("practice_realtime_");
    ASSERT_FALSE(window.empty());
    start_and_hear_the_question();
    screenshot(window, "practice_realtime_recording.png");
  }
  (void)run({"secret-tool", "clear", "service", "mirtoai-desktop", "username", "openai_api_key"});
  const auto asked = realtime.next_connection();
  ASSERT_TRUE(asked);
  ASSERT_EQ(asked->texts.size(), 2u);
  const auto create = nlohmann::json::parse(asked->texts[1]);
  const std::string instructions = create["response"]["instructions"];
  // The run asks the picked questions in the order they were picked.
  EXPECT_TRUE(instructions.ends_with(R"(Text: "Tell me about yourself.")")) << instructions;
}

}  // namespace
}  // namespace parlune::e2e
