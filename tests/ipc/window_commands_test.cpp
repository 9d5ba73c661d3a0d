/*
 * Runs the commands that show the settings, practice and overlay windows against an in-memory
 * desktop. A command does its checks, announcements and window creation before it returns, while
 * the show itself is work for the UI thread. Tests therefore wait for that thread before they read
 * whether a window is visible or focused. Failures are injected into the event sender, a window,
 * the UI queue or window creation, and must come back to the caller as errors.
 */
#include "ipc/window_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/interface_language.h"
#include "os/overlay_dock.h"
#include "os/window.h"
#include "rt/ui_dispatch.h"
#include "support/desktop_fixture.h"

namespace parlune::ipc {
namespace {

using ::testing::ElementsAre;

class WindowCommands : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(desktop.set_up()); }
  // A show still queued holds the app; it must not be the UI thread that lets it go.
  void TearDown() override { drain_ui(); }
  // The shows are handed to the UI thread; this waits until it ran them.
  void drain_ui() {
    // The empty task queues behind the shows already posted, and run_on_ui returns once it has
    // run.
    rt::run_on_ui(desktop.windows().ui(), [] {});
  }
  // Looked up anew on each call, as the window does not exist until the first accepted
  // show_practice; null before that.
  std::shared_ptr<platform::memory::MemoryWindow> practice() { return desktop.windows().memory_window("practice"); }
  testing::SetUpDesktop desktop;
};

TEST_F(WindowCommands, ShowSettingsAnnouncesThePageBeforeTheShow) {
  auto& settings = desktop.window("settings");
  // Hidden and off the taskbar to begin with, so the final state can only come from the show.
  ASSERT_TRUE(settings.hide());
  ASSERT_TRUE(settings.set_skip_taskbar(true));
  ASSERT_TRUE(show_settings(desktop.app(), os::SettingsPage::hotkeys));
  // Read before the UI thread is drained: the page is announced within the call, not by the queued
  // show.
  const auto events = desktop.app().events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().name, "settings-page");
  EXPECT_EQ(events.back().payload, "hotkeys");
  drain_ui();
  EXPECT_TRUE(settings.state().visible);
  EXPECT_TRUE(settings.state().focused);
  EXPECT_FALSE(settings.state().skip_taskbar);
}

TEST_F(WindowCommands, AFailedPageAnnouncementShowsNothing) {
  auto& settings = desktop.window("settings");
  ASSERT_TRUE(settings.hide());
  desktop.app().fail_emits("gone");
  auto shown = show_settings(desktop.app(), os::SettingsPage::audio);
  ASSERT_FALSE(shown);
  EXPECT_EQ(shown.error().kind, lib::ErrorKind::Internal);
  // Without this wait a show queued by mistake might not have run yet, and the check below would
  // pass anyway.
  drain_ui();
  EXPECT_FALSE(settings.state().visible);

  settings.fail("focus", "no focus");
  desktop.app().fail_emits(std::nullopt);
  // With no page given, the failure comes from the window itself; an error in focusing still
  // reaches the caller.
  shown = show_settings(desktop.app(), std::nullopt);
  ASSERT_FALSE(shown);
  EXPECT_EQ(shown.error(), lib::detailed_error(lib::ErrorKind::Window, "error.window", "no focus"));

  // The focus failure is removed first, so the next error can only come from the refused post.
  settings.clear_failures();
  desktop.windows().refuse_ui_post_after(0);  // as a stopping program
  shown = show_settings(desktop.app(), std::nullopt);
  ASSERT_FALSE(shown);
  EXPECT_EQ(shown.error(), lib::detailed_error(lib::ErrorKind::Window, "error.window",
                                               "the user-interface thread takes no more work"));
}

TEST_F(WindowCommands, ThePracticeWindowIsTitledInTheInterfaceLanguage) {
  desktop.app().states().find<lib::InterfaceLanguage>()->set(lib::Language::Indonesian);
  ASSERT_TRUE(show_practice("settings", desktop.app(), std::nullopt));
  drain_ui();
  ASSERT_NE(practice(), nullptr);
  EXPECT_EQ(practice()->state().spec.title, "Parlune | Latihan wawancara");
}

TEST_F(WindowCommands, ShowPractice) {
  const std::string braced = "{0F8FAD5B-D9CB-469F-A165-70867728950E}";
  // A caller other than the settings window is refused; the window is not made.
  auto refused = show_practice("overlay", desktop.app(), braced);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, lib::ErrorKind::Denied);
  EXPECT_EQ(practice(), nullptr);

  desktop.app().states().find<lib::InterfaceLanguage>()->set(lib::Language::English);
  ASSERT_TRUE(show_practice("settings", desktop.app(), braced));
  drain_ui();
  ASSERT_NE(practice(), nullptr);
  const auto state = practice()->state();
  // The id goes into the address as the caller wrote it, capitals and braces included, with the
  // braces percent-encoded as %7B and %7D.
  EXPECT_EQ(state.spec.url, "practice.html?plan=%7B0F8FAD5B-D9CB-469F-A165-70867728950E%7D");
  EXPECT_EQ(state.spec.title, "Parlune | Interview practice");
  EXPECT_EQ(state.spec.width, 1100);
  EXPECT_EQ(state.spec.height, 760);
  EXPECT_EQ(state.spec.min_width, 720);
  EXPECT_EQ(state.spec.min_height, 560);
  // The window is created hidden and made visible by the show, so the spec says false while the
  // state says true.
  EXPECT_FALSE(state.spec.visible);
  EXPECT_FALSE(state.spec.content_protected);
  EXPECT_TRUE(state.spec.camera);
  EXPECT_TRUE(state.visible);
  EXPECT_TRUE(state.focused);
  EXPECT_FALSE(state.capture_excluded);

  // With the room open: the same plan or another is refused, no plan or an id
  // that is no UUID focuses the open window; either way the room comes to the front.
  const struct {
    std::optional<std::string> plan;
    bool refused;
  } open_cases[] = {
      {braced, true},
      {"urn:uuid:0f8fad5b-d9cb-469f-a165-70867728950e", true},
      {std::nullopt, false},
      {"not-a-plan", false},
  };
  for (const auto& c : open_cases) {
    // Hidden before each call, so being visible afterwards proves that this call raised the
    // window, even when it was refused.
    ASSERT_TRUE(practice()->hide());
    auto shown = show_practice("settings", desktop.app(), c.plan);
    EXPECT_EQ(!shown, c.refused) << c.plan.value_or("none");
    if (!shown) {
      EXPECT_EQ(shown.error(), lib::practice_error("roomOpen"));
    }
    // Reading on the UI thread places the read behind the show queued by the call.
    EXPECT_TRUE(rt::run_on_ui(desktop.windows().ui(), [&] { return practice()->state().visible; }));
    EXPECT_TRUE(practice()->state().focused);
  }
  // Settings, overlay and one practice window: the repeated calls made no second room.
  EXPECT_EQ(desktop.windows().windows().size(), 3u);
}

TEST_F(WindowCommands, ShowPracticeWithAnIdThatIsNoUuidOpensThePlainRoom) {
  // The last group has 11 digits where a UUID needs 12, so the id is dropped and the address has
  // no plan.
  ASSERT_TRUE(show_practice("settings", desktop.app(), "0F8FAD5B-D9CB-469F-A165-70867728950"));
  // No drain is needed here, because the window already exists when the call returns.
  ASSERT_NE(practice(), nullptr);
  EXPECT_EQ(practice()->state().spec.url, "practice.html");
}

TEST_F(WindowCommands, AWindowThatCannotBeMadeIsAWindowError) {
  desktop.windows().fail_window_creation("no display");
  auto shown = show_practice("settings", desktop.app(), std::nullopt);
  ASSERT_FALSE(shown);
  EXPECT_EQ(shown.error(), lib::detailed_error(lib::ErrorKind::Window, "error.window", "no display"));
}

TEST_F(WindowCommands, ShowOverlayBringsADockedOverlayBackToItsBounds) {
  auto& overlay = desktop.window("overlay");
  // These bounds are set before docking, so they are the ones the show has to bring back.
  ASSERT_TRUE(overlay.set_position({300, 200}));
  ASSERT_TRUE(overlay.set_size({700, 400}));
  ASSERT_TRUE(os::dock_overlay(desktop.app(), desktop.session(), true));
  ASSERT_TRUE(show_overlay(desktop.app(), desktop.session()));
  drain_ui();
  const auto state = overlay.state();
  EXPECT_EQ(state.position, (platform::Point{300, 200}));
  EXPECT_EQ(state.size, (platform::Size{700, 400}));
  EXPECT_TRUE(state.visible);
  EXPECT_FALSE(state.ignore_cursor_events);
  // Copies the mode while the lock is held; the lock is released at the end of this statement,
  // before the checks.
  const auto mode = desktop.session().window_mode.lock()->mode;
  // The recorded mode must agree with the window, which takes cursor events again.
  EXPECT_FALSE(mode.clickThrough);
  EXPECT_FALSE(mode.hidden);
}

}  // namespace
}  // namespace parlune::ipc
