// The real desktop program on a headless X desktop with a window manager.
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "accessible_tree.h"
#include "desktop_process.h"

namespace parlune::e2e {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::SizeIs;

std::filesystem::path data_folder() {
  return std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "com.mirtoai.desktop";
}

// The settings window is the one visible "Parlune" window once the start is done.
void wait_for_main_window() {
  ASSERT_TRUE(wait_until([] { return visible_windows("Parlune").size() == 1; })) << "the main window never showed";
}

void quit_from_tray(DesktopProcess& desktop) {
  ASSERT_TRUE(wait_until([] { return choose_tray_item("Quit Parlune"); })) << "no tray menu on the session bus";
  EXPECT_EQ(desktop.wait_for_exit(20s), 0);
}

TEST(MirtoaiDesktop, StartsWithItsDatabaseAndMainWindowAndQuitsFromTheTray) {
  DesktopProcess desktop;
  wait_for_main_window();
  EXPECT_TRUE(std::filesystem::exists(data_folder() / "mirtoai.db"));
  quit_from_tray(desktop);
  EXPECT_THAT(visible_windows("Parlune"), SizeIs(0));
}

TEST(MirtoaiDesktop, StopSignalsRunTheOrderlyShutdownAndEndWithCodeZero) {
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    DesktopProcess desktop;
    wait_for_main_window();
    desktop.send_signal(signal_number);
    EXPECT_EQ(desktop.wait_for_exit(20s), 0) << signal_number;
    EXPECT_THAT(desktop.error_output(), HasSubstr("Shutdown started")) << signal_number;
    EXPECT_THAT(desktop.error_output(), HasSubstr("Shutdown finished; exiting with code 0")) << signal_number;
  }
}

TEST(MirtoaiDesktop, ASecondStartEndsAndBringsTheFirstForward) {
  DesktopProcess first;
  wait_for_main_window();
  const auto shown = visible_windows("Parlune");
  ASSERT_THAT(shown, SizeIs(1));
  const auto main_window = shown.front();
  ASSERT_TRUE(run({"xdotool", "windowminimize", "--sync", main_window}));

  // Given no display, it can only have handed over before the toolkit or
  // the GL probe started: either would have ended it with an error.
  DesktopProcess second({"DISPLAY=", "WAYLAND_DISPLAY="});
  EXPECT_EQ(second.wait_for_exit(20s), 0) << second.error_output();
  EXPECT_THAT(second.error_output(), Not(HasSubstr("GL renderer")));
  // The overlay shows beside the main window, which has the focus again.
  EXPECT_TRUE(wait_until([] { return visible_windows("Parlune").size() == 2; }));
  EXPECT_TRUE(wait_until([&] { return active_window() == main_window; }));
  EXPECT_FALSE(first.wait_for_exit(0s));
  quit_from_tray(first);
}

TEST(MirtoaiDesktop, ABoundShortcutRunsItsAction) {
  DesktopProcess desktop;
  wait_for_main_window();
  // toggleHidden: the hidden overlay shows, then hides again.
  ASSERT_TRUE(run({"xdotool", "keydown", "ctrl+alt+h"}));
  ASSERT_TRUE(run({"xdotool", "keyup", "h", "alt", "ctrl"}));
  EXPECT_TRUE(wait_until([] { return visible_windows("Parlune").size() == 2; }));
  ASSERT_TRUE(run({"xdotool", "key", "ctrl+alt+h"}));
  EXPECT_TRUE(wait_until([] { return visible_windows("Parlune").size() == 1; }));
  quit_from_tray(desktop);
}

// A start that fails shows its dialog, waits for it, then ends with code 1
// and one "Parlune startup failed" line.
void expect_failed_start_with_dialog(DesktopProcess& desktop, const std::string& title, const std::string& line) {
  ASSERT_TRUE(wait_until([&] { return visible_windows(title).size() == 1; }));
  EXPECT_FALSE(desktop.wait_for_exit(0s)) << "the start must wait for the dialog";
  const auto dialogs = visible_windows(title);
  ASSERT_THAT(dialogs, SizeIs(1));
  const auto dialog = dialogs.front();
  ASSERT_TRUE(run({"xdotool", "windowactivate", "--sync", dialog, "key", "Return"}));
  EXPECT_EQ(desktop.wait_for_exit(20s), 1);

  std::istringstream lines(desktop.error_output());
  std::vector<std::string> failures;
  for (std::string each; std::getline(lines, each);) {
    if (each.starts_with("Parlune startup failed: ")) failures.push_back(each);
  }
  EXPECT_THAT(failures, ::testing::ElementsAre(line));
  EXPECT_THAT(visible_windows("Parlune"), SizeIs(0));
}

TEST(MirtoaiDesktop, AnUnsupportedBuildShowsTheDialogAndEndsWithCodeOne) {
  DesktopProcess desktop({"PARLUNE_TEST_OS_BUILD=19040"});
  expect_failed_start_with_dialog(
      desktop, "Unsupported Windows version",
      "Parlune startup failed: error encountered during setup hook: Windows build is below 19041");
}

// The whole screen: the main window with its banner, and the overlay where it shows.
std::string start_screenshot(const std::string& name) {
  std::filesystem::create_directories(PARLUNE_SCREENSHOT_DIR);
  const std::string path = std::string(PARLUNE_SCREENSHOT_DIR) + "/" + name;
  EXPECT_TRUE(run({"import", "-window", "root", path}));
  return path;
}

std::vector<std::filesystem::path> damaged_copies() {
  std::vector<std::filesystem::path> copies;
  for (const auto& entry : std::filesystem::directory_iterator(data_folder())) {
    if (entry.path().filename().string().starts_with("mirtoai.damaged-")) copies.push_back(entry.path());
  }
  return copies;
}

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The page's banner names the damage and offers the fresh database; the
// damaged file stays beside it whatever the user does.
TEST(MirtoaiDesktop, ADamagedDatabaseIsKeptAndTheStartOffersAFreshOne) {
  std::filesystem::create_directories(data_folder());
  const std::string damaged(4096, 'x');
  std::ofstream(data_folder() / "mirtoai.db", std::ios::trunc) << damaged;
  DesktopProcess desktop({"NO_AT_BRIDGE=0"});
  wait_for_main_window();
  ASSERT_TRUE(wait_for_accessible_text("Parlune", "The database file is damaged")) << desktop.error_output();
  const AccessibleTarget fresh{"Parlune", "push button", "Start a fresh database"};
  ASSERT_TRUE(wait_for_accessible(fresh));
  start_screenshot("start_damaged_database.png");
  const auto copies = damaged_copies();
  ASSERT_THAT(copies, SizeIs(1));
  EXPECT_EQ(file_text(copies.front()), damaged);

  ASSERT_TRUE(click_accessible(fresh));
  EXPECT_TRUE(wait_until([] {
    return output_of({"sqlite3", (data_folder() / "mirtoai.db").string(), "PRAGMA quick_check"}) == "ok\n";
  }));
  EXPECT_EQ(file_text(copies.front()), damaged);
  quit_from_tray(desktop);
  std::filesystem::remove_all(data_folder());
}

// The folder is mounted read-only in a mount namespace of the program's own.
TEST(MirtoaiDesktop, AReadOnlyDataFolderOpensForReadingAndSaysWhy) {
  if (geteuid() != 0 || std::system("unshare -m true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "needs root to mount the data folder read-only in a private mount namespace";
  }
  {
    DesktopProcess first;
    wait_for_main_window();
    quit_from_tray(first);
  }
  DesktopProcess desktop(
      {"NO_AT_BRIDGE=0"},
      {"unshare", "-m", "sh", "-c", "mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" && exec \"$@\"",
       data_folder().string()});
  wait_for_main_window();
  ASSERT_TRUE(wait_for_accessible_text("Parlune", "Saving is off: the data folder is read-only"))
      << desktop.error_output();
  start_screenshot("start_read_only_folder.png");
  quit_from_tray(desktop);
  std::filesystem::remove_all(data_folder());
}

}  // namespace
}  // namespace parlune::e2e
