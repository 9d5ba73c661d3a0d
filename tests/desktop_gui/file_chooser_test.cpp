// The native open-file dialog on a real GTK desktop: xdotool types a path into
// its location field, and Escape closes it unanswered.
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "platform/linux/gtk_dialogs.h"
#include "platform/linux/gtk_window_host.h"
#include "support/process.h"
#include "support/temp_database.h"
#include "support/x_windows.h"

namespace parlune::platform::linux_desktop {
namespace {

const char* const kTitle = "Pilih CV atau resume";

// Waits for the dialog to be mapped, focuses it and sends the keys.
bool answer_chooser(const std::vector<std::string>& keys) {
  const auto ids = test::wait_for_visible_windows(kTitle, test::TitleMatch::Part, test::kProgramLimit);
  if (ids.empty()) return false;
  const std::string& window = ids.front();
  if (!test::run_program({"xdotool", "windowactivate", "--sync", window})) return false;
  std::vector<std::string> command{"xdotool"};
  command.insert(command.end(), keys.begin(), keys.end());
  return test::run_program(command);
}

TEST(FileChooser, AnswersATypedPathAndCancelsOnEscape) {
  gtk_init(nullptr, nullptr);
  test::TempFolder folder;
  const auto cv = folder.path() / "Resume.PDF";
  std::ofstream(cv) << "%PDF-1.4";
  GtkWindowHost windows(folder.path() / "storage");
  GtkDialogs dialogs(windows);
  const OpenFileRequest request{"settings", {"CV / Resume", {"pdf", "docx", "txt", "md"}}, {kTitle, "_Buka", "_Batal"}};

  FileChoice typed;
  FileChoice escaped{FileChoice::Outcome::Path, "unchanged"};
  std::thread user([&] {
    std::thread keys([&] {
      answer_chooser({"key", "--clearmodifiers", "ctrl+l", "type", "--delay", "20", cv.string()});
      // The location field takes Return only once it has looked the typed path up.
      while (!test::visible_windows(kTitle, test::TitleMatch::Part).empty()) {
        test::run_program({"xdotool", "key", "--delay", "50", "Return"});
      }
    });
    typed = dialogs.open_file(request);
    keys.join();
    std::thread escape([&] {
      answer_chooser({"key", "Escape"});
      while (!test::visible_windows(kTitle, test::TitleMatch::Part).empty()) {
        test::run_program({"xdotool", "key", "--delay", "50", "Escape"});
      }
    });
    escaped = dialogs.open_file(request);
    escape.join();
    windows.ui().post([&windows] { windows.exit(0); });
  });
  const auto ran = windows.run([] { return Result<void, std::string>{}; });
  user.join();
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_EQ(typed.outcome, FileChoice::Outcome::Path);
  EXPECT_EQ(typed.path, cv.string());
  EXPECT_EQ(escaped.outcome, FileChoice::Outcome::Cancelled);
}

}  // namespace
}  // namespace parlune::platform::linux_desktop
