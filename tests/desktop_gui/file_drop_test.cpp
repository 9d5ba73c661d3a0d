// Real file drops onto the settings window of the real program: a small GTK
// drag source in its own process offers text/uri-list, and xdotool moves the
// pointer as a user's hand would. A résumé dropped on the import zone reaches
// the page and is imported through its grant; a file name that is not UTF-8
// reaches the page with replacement characters, is refused, and the program
// lives on.
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "desktop_gui/page_driver.h"
#include "desktop_gui/set_up_user.h"
#include "platform/linux/linux_desktop.h"
#include "support/process.h"
#include "support/temp_database.h"
#include "support/x_windows.h"

namespace parlune::platform::linux_desktop {
namespace {

constexpr const char* kDropSeed = R"(
  const bridge = window.__PARLUNE_BRIDGE__;
  const profile = { id: "7d1f6c2e-3b4a-4c5d-8e9f-0a1b2c3d4e5f", name: "Ana Putri", jobTitle: "Backend Engineer",
    resumeContent: "", resumeDigest: "", jobDescription: "", notes: "", customInstructions: "",
    notesLanguage: "English", answerLanguage: "English", codingLanguage: "Go", createdAt: 0, updatedAt: 0 };
  await bridge.invoke("profile_save", { profile });
  const config = await bridge.invoke("assistant_get", {});
  await bridge.invoke("assistant_save", { config: { ...config, profileId: profile.id } });
  return true;)";

void xdotool(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "xdotool");
  if (!test::run_program(arguments)) throw std::runtime_error("xdotool failed");
}

std::string expect_line(test::ChildProcess& source, const std::string& word) {
  const auto line = source.read_line();
  if (line != word) throw std::runtime_error("the drag source said " + line.value_or("nothing") + ", not " + word);
  return *line;
}

// Presses on the drag source, moves until its drag begins, carries the file
// over the import zone, waits until the page shows the zone taking it, and lets go.
void drag_onto_zone(PageDriver& driver, const std::filesystem::path& file) {
  test::ChildProcess source({PARLUNE_DRAG_SOURCE_BINARY, "1500", "700", file.string()}, true);
  expect_line(source, "ready");
  const auto sources = test::wait_for_visible_windows("drag source", test::TitleMatch::Whole, test::kProgramLimit);
  const std::string source_window = sources.empty() ? std::string() : sources.front();
  const auto zone = driver.evaluate(
      "const r = document.querySelector('[data-import-zone]').getBoundingClientRect();"
      "return {x: Math.round(r.x + r.width / 2), y: Math.round(r.y + r.height / 2)};");
  xdotool({"mousemove", "--sync", "--window", source_window, "100", "60", "mousedown", "1"});
  for (int step = 0; step < 4; ++step) xdotool({"mousemove_relative", "--sync", "--", "-12", "0"});
  expect_line(source, "begin");
  const auto x = zone["x"].get<int>();
  const auto y = zone["y"].get<int>();
  xdotool({"mousemove", "--window", driver.window_id(), std::to_string(x - 20), std::to_string(y)});
  xdotool({"mousemove", "--window", driver.window_id(), std::to_string(x), std::to_string(y)});
  driver.wait_for("document.querySelector('.profile-import-zone.is-hovering')");
  xdotool({"mouseup", "1"});
  expect_line(source, "end");
}

TEST(FileDrop, ADroppedResumeIsImportedAndANameThatIsNotUtf8IsRefused) {
  gtk_init(nullptr, nullptr);
  test::TempFolder home;
  setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  const auto data_folder = home.path() / "com.mirtoai.desktop";
  ASSERT_TRUE(seed_set_up_user(data_folder));
  const auto resume = home.path() / "Résumé Ana.txt";
  std::ofstream(resume) << "Ana Putri\nBackend engineer at Acme since 2019: rebuilt billing in Go.\n";
  const auto latin1 = home.path() / "r\xe9sum\xe9.txt";
  std::ofstream(latin1) << "Not to be read.\n";
  LinuxDesktop desktop(data_folder);
  PageDriver driver(desktop.desktop().windows, "settings");

  const auto run = run_program_with(desktop, driver, [&](std::string&) {
    driver.wait_for("document.querySelector('.settings-shell') && document.fonts.status === 'loaded'");
    driver.evaluate(kDropSeed);
    driver.click("[data-tab='profile']");
    // The zone says "drag here" once it listens for drops.
    driver.wait_for(
        "document.querySelector('[data-import-zone] .profile-zone-hint')?.textContent.includes('PDF') === false");

    drag_onto_zone(driver, resume);
    driver.wait_for(
        "document.querySelector('[data-preparation-field=\"resumeDigest\"]').value.includes('rebuilt billing in Go')");
    driver.wait_for("document.querySelector('.notice-success')?.textContent.includes('Résumé Ana.txt')");
    driver.screenshot(std::filesystem::path(PARLUNE_SCREENSHOT_DIR) / "settings-profile-dropped.png");

    drag_onto_zone(driver, latin1);
    // The page asks for the name it was given, which is not the granted file.
    driver.wait_for(
        "document.querySelector('.notice-error[role=alert]') && !document.querySelector('.profile-fields').disabled");
    const auto kept =
        driver.evaluate("return document.querySelector('[data-preparation-field=\"resumeDigest\"]').value;");
    if (kept.get<std::string>().find("Not to be read") != std::string::npos)
      throw std::runtime_error("the refused file was read");
    driver.screenshot(std::filesystem::path(PARLUNE_SCREENSHOT_DIR) / "settings-profile-drop-refused.png");
    // The imported draft stays unsaved; the user leaves it, so the page may quit.
    driver.evaluate("await window.__PARLUNE_BRIDGE__.invoke('set_unsaved_changes', {dirty: false}); return true;");
  });
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(run.failure, "");
  EXPECT_EQ(run.code, 0) << run.errors;
}

}  // namespace
}  // namespace parlune::platform::linux_desktop
