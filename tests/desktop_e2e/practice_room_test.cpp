// The practice room in the real desktop program: the window opened as the
// settings page opens it, four own questions from the bank, the first one
// spoken by the engine's system voice into the null sink, and the recording
// that follows on the test microphone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "desktop_process.h"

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

TEST(PracticeRoom, AQuestionIsSpokenAndTheAnswerRecorded) {
  if (std::getenv("PARLUNE_TEST_SINK") == nullptr) GTEST_SKIP() << "no PulseAudio in this headless desktop";
  DesktopProcess desktop({"PARLUNE_TEST_SHOW_PRACTICE="});
  ASSERT_TRUE(wait_until([] { return visible_windows(kTitle).size() == 1; })) << "the practice window never showed";
  const std::string window = visible_windows(kTitle).front();
  // The set-up form is painted once its start button is.
  ASSERT_TRUE(wait_until([&] { return pixel(window, 846, 687) == kButtonBlue; }, 60s)) << "the set-up never painted";
  screenshot(window, "practice_setup.png");

  // The bank's input; each question stored shows one more row (the newest first).
  ASSERT_TRUE(click(window, 518, 497));
  const std::vector<std::string> questions = {"Tell me about yourself.", "Why this role?", "A hard bug you fixed?",
                                              "Your next step?"};
  for (std::size_t i = 0; i < questions.size(); ++i) {
    ASSERT_TRUE(run({"xdotool", "type", "--delay", "5", questions[i]}));
    ASSERT_TRUE(run({"xdotool", "key", "Return"}));
    const int row = 548 + 45 * static_cast<int>(i);
    ASSERT_TRUE(wait_until([&] { return pixel(window, 213, row) != kPanel; })) << "question " << i << " not stored";
  }
  for (int y : {548, 593, 638, 683}) ASSERT_TRUE(click(window, 213, y));
  screenshot(window, "practice_bank.png");
  ASSERT_TRUE(click(window, 363, 221));
  ASSERT_TRUE(run({"xdotool", "type", "--delay", "5", "Data Engineer"}));

  const int loudest = loudest_on_sink([&] {
    ASSERT_TRUE(run({"xdotool", "key", "Return"}));
    // Spoken, then the microphone opens: "Finish answer" is the blue button.
    EXPECT_TRUE(wait_until([&] { return pixel(window, 685, 569) == kButtonBlue; }, 30s)) << "no recording followed";
  });
  EXPECT_GT(loudest, 1000) << "the question was not heard on the null sink";
  screenshot(window, "practice_room_recording.png");
}

}  // namespace
}  // namespace parlune::e2e
