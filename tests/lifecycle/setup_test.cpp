/*
 * Starts the whole application on an in-memory desktop and checks what the start leaves behind:
 * the database file, registered states, windows, shortcuts, tray and session fields. The tests
 * build a SetUpDesktop, put settings, a database file or an OS version in place, and only then
 * call set_up(), because the start reads those inputs. Where the database content matters
 * beforehand, or two starts share it, a TempFolder is declared first and its path handed in, so
 * the folder outlives the desktop. Failed starts are checked from both sides: the returned error,
 * and the dialogs and windows that did or did not appear.
 */
#include "lifecycle/setup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "db/data_status.h"
#include "db/database_location.h"
#include "db/repo.h"
#include "db/settings.h"
#include "lifecycle/close_guard.h"
#include "os/hotkey_bindings.h"
#include "os/hotkeys.h"
#include "os/shortcuts.h"
#include "os/window.h"
#include "profile/cv_file_grant.h"
#include "support/desktop_fixture.h"

namespace parlune::lifecycle {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

TEST(SetUp, FirstRunBuildsEverythingInOrder) {
  testing::SetUpDesktop desktop;
  ASSERT_TRUE(desktop.set_up());
  EXPECT_TRUE(std::filesystem::exists(desktop.data_folder() / "mirtoai.db"));

  auto& states = desktop.app().states();
  EXPECT_TRUE(states.find<db::DbRepo>() && states.find<CloseGuard>() && states.find<profile::CvFileGrant>());
  auto& session = desktop.session();
  // The session has to send its events through this very application object, so the addresses are
  // compared.
  EXPECT_EQ(session.event_handle().get(), &desktop.app());
  EXPECT_EQ(session.window_mode.lock()->mode, (os::WindowMode{false, false, false, 0.88f}));

  const auto windows = desktop.windows().windows();
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[0]->label(), "overlay");
  EXPECT_EQ(windows[1]->label(), "settings");
  // ElementsAre pins the exact list, so an extra, missing or reordered window call fails. The
  // overlay is configured but gets no show call, which is why it is still invisible on the next
  // line.
  EXPECT_THAT(desktop.window("overlay").operations(),
              ElementsAre("set_icon", "set_ignore_cursor_events(false)", "set_no_activate(false)"));
  EXPECT_FALSE(desktop.window("overlay").state().visible);
  // The main window is maximized before it is shown, and it is shown without activation; focus
  // comes last, after the capture setting has been applied.
  EXPECT_THAT(desktop.window("settings").operations(), ElementsAre("set_icon", "maximize", "show_without_activation",
                                                                   "is_visible", "capture_excluded", "focus"));
  EXPECT_TRUE(desktop.window("settings").state().visible);

  EXPECT_EQ(desktop.app().memory().shortcuts.registered().size(), 17u);
  EXPECT_EQ(*session.bindings.lock(), os::default_hotkey_bindings());
  const auto repo = states.find<db::DbRepo>();
  // The arrow goes through the result to the optional inside it. Default bindings used on a first
  // run live in the session only; no row is written for them.
  EXPECT_FALSE(db::get_setting(*repo, "hotkey_bindings")->has_value());

  const auto tray = desktop.app().memory().tray.spec();
  ASSERT_TRUE(tray);
  EXPECT_EQ(tray->tooltip, "Parlune Desktop Copilot");
  // At four bytes a pixel, 4096 bytes are 1024 pixels, as many as a 32 by 32 icon has.
  EXPECT_EQ(tray->icon.rgba.size(), 4096u);
  std::vector<std::string> items;
  for (const auto& item : tray->items) items.push_back(item.id + "=" + item.text);
  // No installer locale beside the program: English until a page names its language.
  EXPECT_THAT(items, ElementsAre("settings=Open main app", "toggle_overlay=Show / hide overlay",
                                 "reset_overlay=Reset overlay size & position", "toggle_ghost=Toggle click-through",
                                 "quit=Quit Parlune"));
}

TEST(SetUp, StoredWindowSettingsAreRead) {
  // Without a window_stealth row, stealth follows whether assistant_config is stored, so "{}"
  // alone turns it on. Once the row exists its text decides: "true" is on, while "True", "1" and
  // "false" are off. Opacity is kept within 0.4 and 0.95, so "0.2" is raised to 0.4 and "1"
  // lowered to 0.95; "NaN" and "wide" give the default 0.88.
  const struct {
    std::optional<std::string> assistant_config, stealth, opacity;
    bool stealth_on;
    float opacity_value;
  } cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, false, 0.88f},
      {"{}", std::nullopt, "0.2", true, 0.4f},
      {"{}", "True", "1", false, 0.95f},
      {std::nullopt, "1", "NaN", false, 0.88f},
      {std::nullopt, "true", "0.7", true, 0.7f},
      {"{}", "false", "wide", false, 0.88f},
  };
  for (const auto& c : cases) {
    testing::SetUpDesktop desktop;
    if (c.assistant_config) desktop.store("assistant_config", *c.assistant_config);
    if (c.stealth) desktop.store("window_stealth", *c.stealth);
    if (c.opacity) desktop.store("window_bg_opacity", *c.opacity);
    ASSERT_TRUE(desktop.set_up());
    const auto mode = desktop.session().window_mode.lock()->mode;
    EXPECT_EQ(mode.stealth, c.stealth_on) << c.stealth.value_or("-");
    // The flag is reached through a free function and not through the desktop, so its value
    // carries over from one row to the next. The expected value switches between rows, which shows
    // that a start clears the flag as well as setting it.
    EXPECT_EQ(os::overlay_stealth_flag().load(), c.stealth_on);
    EXPECT_FLOAT_EQ(mode.bgOpacity, c.opacity_value) << c.opacity.value_or("-");
    // The main window's flag depends on assistant_config alone: the row with stealth "true" and no
    // configuration still expects it off.
    EXPECT_EQ(os::main_window_stealth_flag().load(), c.assistant_config.has_value());
  }
}

TEST(SetUp, BuildBelow19041ShowsTheDialogAndCreatesNoWindow) {
  // The two builds sit on either side of the limit, so a comparison that is off by one fails in
  // one of the two passes.
  for (const std::uint32_t build : {19040u, 19041u}) {
    testing::SetUpDesktop desktop;
    desktop.app().memory().os_version.set(platform::OsVersion{10, 0, build});
    const auto outcome = desktop.set_up();
    if (build == 19041) {
      EXPECT_TRUE(outcome);
      EXPECT_THAT(desktop.app().memory().dialogs.shown(), IsEmpty());
      continue;
    }
    // The refusal is worded twice: the caller gets this short error, the user gets the longer
    // dialog text below.
    EXPECT_EQ(outcome.error(), "Windows build is below 19041");
    ASSERT_EQ(desktop.app().memory().dialogs.shown().size(), 1u);
    const auto dialog = desktop.app().memory().dialogs.shown()[0];
    EXPECT_EQ(dialog.kind, platform::MessageKind::Error);
    EXPECT_EQ(dialog.title, "Unsupported Windows version");
    EXPECT_EQ(dialog.text, "Parlune requires Windows 10 build 19041 or newer, or Windows 11 (x64).");
    EXPECT_THAT(desktop.windows().windows(), IsEmpty());
    EXPECT_FALSE(desktop.app().memory().tray.spec());
  }
}

TEST(SetUp, UnopenableDatabaseIsShownAndEndsTheStartBeforeAnyWindow) {
  const struct {
    const char* what;
    // Receives the database path before the desktop exists. A directory at that path cannot be
    // opened as a database file, so the open fails.
    std::function<void(const std::filesystem::path&)> make;
    const char* text;
  } cases[] = {
      {"a folder where the file must go", [](const auto& file) { std::filesystem::create_directories(file); }, ""},
  };
  for (const auto& c : cases) {
    test::TempFolder folder;
    c.make(folder.path() / "mirtoai.db");
    testing::SetUpDesktop desktop(folder.path());
    const auto outcome = desktop.set_up();
    ASSERT_FALSE(outcome) << c.what;
    EXPECT_THAT(outcome.error(), ::testing::HasSubstr(c.text));
    const auto shown = desktop.app().memory().dialogs.shown();
    ASSERT_EQ(shown.size(), 1u) << c.what;
    EXPECT_EQ(shown[0].kind, platform::MessageKind::Error);
    EXPECT_EQ(shown[0].title, "Parlune startup failed");
    // Here the dialog repeats the returned error word for word, unlike the build check, which has
    // its own text.
    EXPECT_EQ(shown[0].text, outcome.error());
    EXPECT_THAT(desktop.windows().windows(), IsEmpty());
    EXPECT_THAT(desktop.app().memory().shortcuts.registered(), IsEmpty());
  }
}

// A file that is not a database counts as damaged: the start goes on with
// saving off and the file kept beside itself, for a fresh database to follow.
TEST(SetUp, AFileThatIsNotADatabaseStartsWithSavingOffAndIsKept) {
  test::TempFolder folder;
  const std::string text(4096, 'x');
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the desktop looks at it.
  std::ofstream(folder.path() / "mirtoai.db") << text;
  testing::SetUpDesktop desktop(folder.path());
  ASSERT_TRUE(desktop.set_up());
  const auto status = desktop.app().states().find<db::DataStatus>();
  ASSERT_TRUE(status);
  const auto state = status->state();
  EXPECT_EQ(state.savingOff, db::SavingOff::damaged);
  ASSERT_TRUE(state.damagedCopy);
  std::ifstream copy(*state.damagedCopy, std::ios::binary);
  // The stream buffer iterator skips no whitespace, so the kept copy is compared with the original
  // byte for byte.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), text);
  EXPECT_THAT(desktop.windows().windows(), Not(IsEmpty()));
}

TEST(SetUp, SwappedShortcutsStillStartAndStayAsChosen) {
  test::TempFolder folder;
  {
    // The inner block destroys the first desktop before the second opens the same folder. The
    // chosen shortcuts can therefore come back only from what was stored, not from the first
    // session's memory.
    testing::SetUpDesktop first(folder.path());
    ASSERT_TRUE(first.set_up());
    ASSERT_TRUE(os::hotkeys_set(first.app(), first.session(), os::HotkeyAction::screenSolve, "Ctrl+Alt+Q"));
    ASSERT_TRUE(os::hotkeys_set(first.app(), first.session(), os::HotkeyAction::forceAnswer, "Ctrl+Alt+S"));
  }
  testing::SetUpDesktop again(folder.path());
  ASSERT_TRUE(again.set_up());
  // The bindings are copied out because the guard returned by lock() lasts only for this
  // statement.
  auto bindings = *again.session().bindings.lock();
  EXPECT_EQ(bindings[os::HotkeyAction::forceAnswer], "Ctrl+Alt+S");
  EXPECT_EQ(bindings[os::HotkeyAction::screenSolve], "Ctrl+Alt+Q");
}

TEST(SetUp, UnreadableStoredShortcutsAreRepairedAndWrittenBack) {
  testing::SetUpDesktop desktop;
  desktop.store("hotkey_bindings", "not json at all");
  ASSERT_TRUE(desktop.set_up());
  // Text that cannot be parsed gives the defaults in the session and also replaces the stored row,
  // whereas a missing row is left missing.
  EXPECT_EQ(*desktop.session().bindings.lock(), os::default_hotkey_bindings());
  const auto stored = db::get_setting(*desktop.app().states().find<db::DbRepo>(), "hotkey_bindings");
  EXPECT_EQ(**stored, records::to_json_text(os::binding_list(os::default_hotkey_bindings())));
}

TEST(SetUp, StoredValuesOfTheWrongTypeFallBackToTheirDefaults) {
  testing::SetUpDesktop desktop;
  for (const char* key : {"hotkey_bindings", "assistant_config", "window_stealth", "window_bg_opacity"}) {
    // As text, "true" would switch stealth on. Stealth staying off below shows that the blob is
    // not read as its text, and also that a blob under assistant_config does not count as a stored
    // configuration.
    desktop.store(key, "true");
  }
  {
    // A separate connection turns the stored values into blobs. The block closes it before
    // set_up() opens the same database.
    auto repo = db::open_database(*db::prepare_database_path(desktop.data_folder()));
    ASSERT_TRUE(repo);
    ASSERT_TRUE(repo->run(
        [](db::Connection& c) { return c.execute_batch("UPDATE settings SET value = CAST(value AS BLOB)"); }));
  }
  ASSERT_TRUE(desktop.set_up());
  const auto mode = desktop.session().window_mode.lock()->mode;
  EXPECT_FALSE(mode.stealth);
  EXPECT_FLOAT_EQ(mode.bgOpacity, 0.88f);
  EXPECT_EQ(*desktop.session().bindings.lock(), os::default_hotkey_bindings());
  EXPECT_EQ(desktop.windows().windows().size(), 2u);
}

}  // namespace
}  // namespace parlune::lifecycle
