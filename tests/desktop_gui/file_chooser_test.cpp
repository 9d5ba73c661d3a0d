// The native file dialogs on a real GTK desktop: xdotool types a path into the
// open dialog's location field, Escape closes it unanswered, and the save
// dialog starts in the user's documents folder.
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/linux/gtk_dialogs.h"
#include "platform/linux/gtk_window_host.h"
#include "support/process.h"
#include "support/temp_database.h"
#include "support/x_windows.h"

namespace parlune::platform::linux_desktop {
namespace {

// Answers dialogs that block their caller, using three threads: the main one runs the window loop,
// a second opens the dialog and waits for the choice, and a third sends the keys. The second
// thread ends the loop by posting an exit once its dialogs are answered. Choices are read after
// the threads are joined, so they need no lock. This title both names the dialog and finds its
// window.
const char* const kTitle = "Pilih CV atau resume";

// Waits for the dialog to be mapped, focuses it and sends the keys.
bool answer_chooser(const std::vector<std::string>& keys, const char* title = kTitle) {
  // The wait is bounded; when no window with this title appears in time, the function returns
  // false without sending a key.
  const auto ids = test::wait_for_visible_windows(title, test::TitleMatch::Part, test::kProgramLimit);
  if (ids.empty()) return false;
  const std::string& window = ids.front();
  if (!test::run_program({"xdotool", "windowactivate", "--sync", window})) return false;
  // The keys are xdotool arguments and may chain commands, as in "key ctrl+l type <path>". Since
  // type takes all that follows as text, it has to come last.
  std::vector<std::string> command{"xdotool"};
  command.insert(command.end(), keys.begin(), keys.end());
  return test::run_program(command);
}

TEST(FileChooser, AnswersATypedPathAndCancelsOnEscape) {
  gtk_init(nullptr, nullptr);
  test::TempFolder folder;
  // The upper-case extension is deliberate test data: the request lists "pdf" in lower case, and
  // the path must come back unchanged.
  const auto cv = folder.path() / "Resume.PDF";
  std::ofstream(cv) << "%PDF-1.4";
  GtkWindowHost windows(folder.path() / "storage");
  GtkDialogs dialogs(windows);
  const OpenFileRequest request{"settings", {"CV / Resume", {"pdf", "docx", "txt", "md"}}, {kTitle, "_Buka", "_Batal"}};

  FileChoice typed;
  // Starts as the opposite of the expected outcome, so Cancelled can come from nowhere but the
  // dialog call.
  FileChoice escaped{FileChoice::Outcome::Path, "unchanged"};
  std::thread user([&] {
    std::thread keys([&] {
      // Ctrl+L opens the location field of the GTK chooser, which then receives the typed path.
      answer_chooser({"key", "--clearmodifiers", "ctrl+l", "type", "--delay", "20", cv.string()});
      // The location field takes Return only once it has looked the typed path up.
      while (!test::visible_windows(kTitle, test::TitleMatch::Part).empty()) {
        // Repeated until the window is gone, since an early Return may be ignored.
        test::run_program({"xdotool", "key", "--delay", "50", "Return"});
      }
    });
    typed = dialogs.open_file(request);
    keys.join();
    // Started after the first dialog's key thread has been joined, so Escape cannot land in that
    // dialog.
    std::thread escape([&] {
      answer_chooser({"key", "Escape"});
      while (!test::visible_windows(kTitle, test::TitleMatch::Part).empty()) {
        test::run_program({"xdotool", "key", "--delay", "50", "Escape"});
      }
    });
    escaped = dialogs.open_file(request);
    escape.join();
    // Posted to the loop's own thread, as GTK is not to be used from others.
    windows.ui().post([&windows] { windows.exit(0); });
  });
  const auto ran = windows.run([] { return Result<void, std::string>{}; });
  user.join();
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_EQ(typed.outcome, FileChoice::Outcome::Path);
  EXPECT_EQ(typed.path, cv.string());
  EXPECT_EQ(escaped.outcome, FileChoice::Outcome::Cancelled);
}

TEST(FileChooser, SavesIntoTheDocumentsFolderWhenTheUserOnlyAccepts) {
  gtk_init(nullptr, nullptr);
  test::TempFolder folder;
  const auto documents = folder.path() / "Dokumen";
  std::filesystem::create_directories(documents);
  std::filesystem::create_directories(folder.path() / "config");
  // The standard XDG file that names the user's folders; it is written before XDG_CONFIG_HOME
  // points to it and before the window host exists.
  std::ofstream(folder.path() / "config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"" << documents.string() << "\"\n";
  setenv("XDG_CONFIG_HOME", (folder.path() / "config").c_str(), 1);
  GtkWindowHost windows(folder.path() / "storage");
  GtkDialogs dialogs(windows);
  const char* const title = "Ekspor ke kalender";
  const SaveFileRequest request{"settings", {{"Kalender", {"ics"}}}, "interview.ics", {title, "_Simpan", "_Batal"}};

  FileChoice saved;
  std::thread user([&] {
    std::thread keys([&] {
      // No name is typed: Return accepts the suggested one, so the result must be "interview.ics"
      // inside the folder named above.
      answer_chooser({"key", "Return"}, title);
      while (!test::visible_windows(title, test::TitleMatch::Part).empty()) {
        test::run_program({"xdotool", "key", "--delay", "50", "Return"});
      }
    });
    saved = dialogs.save_file(request);
    keys.join();
    windows.ui().post([&windows] { windows.exit(0); });
  });
  const auto ran = windows.run([] { return Result<void, std::string>{}; });
  user.join();
  // Restored before the assertions, which may leave the test early.
  unsetenv("XDG_CONFIG_HOME");
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_EQ(saved.outcome, FileChoice::Outcome::Path);
  EXPECT_EQ(saved.path, (documents / "interview.ics").string());
}

}  // namespace
}  // namespace parlune::platform::linux_desktop
