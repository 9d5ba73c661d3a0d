/*
 * Presses shortcuts on a set-up desktop and checks what each does to the overlay, the session, the
 * settings and the event list. A press goes straight to shortcut_action_task and then waits for
 * the UI, so a test can look at the result at once. Most checks compare the ordered list of
 * copilot events, in which an action's own event comes before the windowModeChanged that closes
 * it. The tray toggles and a second program start are covered at the end, as they change the same
 * overlay state.
 */
#include "os/shortcut_actions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "db/settings.h"
#include "lifecycle/entry.h"
#include "os/overlay_dock.h"
#include "os/shortcuts.h"
#include "os/window.h"
#include "support/desktop_fixture.h"

namespace parlune::os {
namespace {

using platform::ShortcutState;

class ShortcutActions : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(desktop.set_up());
    ASSERT_TRUE(overlay().show());
    // An empty handler keeps the registry from running actions by itself; the tests call the task
    // directly.
    desktop.app().memory().shortcuts.set_handler([](const platform::Shortcut&, ShortcutState) {});
  }
  platform::memory::MemoryWindow& overlay() { return desktop.window("overlay"); }
  void press(const char* combo, ShortcutState state = ShortcutState::Pressed) {
    shortcut_action_task(desktop.app(), *parse_combo(combo), state);
    // Actions may leave work on the UI; the empty task returns after that work is done.
    rt::run_on_ui(desktop.windows().ui(), [] {});
  }
  // Reduces the copilot events to their types in order and skips other events. A uiAction also
  // gets its action name, as in "uiAction:scrollDown", since the type alone would not tell two
  // actions apart.
  std::vector<std::string> copilot_types() {
    std::vector<std::string> types;
    for (const auto& event : desktop.app().events()) {
      if (event.name == "copilot-event")
        types.push_back(
            event.payload["type"].get<std::string>() +
            (event.payload["type"] == "uiAction" ? ":" + event.payload["payload"]["action"].get<std::string>() : ""));
    }
    return types;
  }
  testing::SetUpDesktop desktop;
};

TEST_F(ShortcutActions, OnlyThePressActsSaveTheHoldToInteract) {
  press("Ctrl+Alt+H", ShortcutState::Released);
  press("Ctrl+Alt+Shift+G", ShortcutState::Released);
  EXPECT_TRUE(copilot_types().empty());
  EXPECT_TRUE(overlay().state().visible);

  // Holding to interact needs both edges: the press turns it on and the release turns it off, each
  // with its own pair of events.
  press("Ctrl+Alt+I");
  press("Ctrl+Alt+I", ShortcutState::Released);
  EXPECT_THAT(copilot_types(), ::testing::ElementsAre("uiAction:temporaryInteractiveOn", "windowModeChanged",
                                                      "uiAction:temporaryInteractiveOff", "windowModeChanged"));
}

TEST_F(ShortcutActions, OpacityStepsStopAtTheLimitAndAreStored) {
  // Starts at the lower limit, so a step down changes nothing. The value is still stored and
  // announced.
  desktop.session().window_mode.lock()->mode.bgOpacity = 0.4f;
  press("Ctrl+Alt+[");
  EXPECT_FLOAT_EQ(desktop.session().window_mode.lock()->mode.bgOpacity, 0.4f);
  EXPECT_EQ(*db::get_setting(*desktop.app().states().find<db::DbRepo>(), "window_bg_opacity"), "0.4");
  EXPECT_THAT(copilot_types(), ::testing::ElementsAre("windowModeChanged"));
}

TEST_F(ShortcutActions, MovesFollowTheScaleAndStopWhileDocked) {
  overlay().set_monitor(platform::Monitor{"wide", {{0, 0}, {2880, 1620}}, {{0, 0}, {2880, 1560}}, 1.5});
  ASSERT_TRUE(overlay().set_position({300, 300}));
  press("Ctrl+Alt+Shift+Left");
  // The step is 20 logical units: at scale 1.5 that is 30 pixels, from 300 to 270.
  EXPECT_EQ(overlay().state().position, (platform::Point{270, 300}));
  ASSERT_TRUE(dock_overlay(desktop.app(), desktop.session(), true));
  const auto docked_at = overlay().state().position;
  // Docking may have sent events of its own, so the count is taken after it and must stay the same
  // when a docked overlay refuses to move.
  const auto before = copilot_types().size();
  press("Ctrl+Alt+Shift+Up");
  EXPECT_EQ(overlay().state().position, docked_at);
  EXPECT_EQ(copilot_types().size(), before);
}

TEST_F(ShortcutActions, ToggleHiddenBringsADockedHiddenOverlayBackUndocked) {
  ASSERT_TRUE(dock_overlay(desktop.app(), desktop.session(), true));
  // Docking shows the tab through the UI. That has to happen before the hide below, or the late
  // show would undo it.
  rt::run_on_ui(desktop.windows().ui(), [] {});
  ASSERT_TRUE(overlay().hide());
  // The first press finds a docked overlay that is not visible and brings it back undocked. The
  // second finds it visible and hides it, now recorded in the mode as well.
  press("Ctrl+Alt+H");
  EXPECT_FALSE(desktop.session().overlay_dock.lock()->docked);
  EXPECT_TRUE(overlay().state().visible);
  press("Ctrl+Alt+H");
  EXPECT_FALSE(overlay().state().visible);
  EXPECT_TRUE(desktop.session().window_mode.lock()->mode.hidden);
}

TEST_F(ShortcutActions, WithoutAnEventTargetTheWindowChangesSilently) {
  // With no target the copilot events have nowhere to go, but the change to the window must still
  // be made.
  desktop.session().event_target.lock()->reset();
  press("Ctrl+Alt+Shift+G");
  EXPECT_TRUE(overlay().state().ignore_cursor_events);
  press("Ctrl+Alt+PageUp");
  EXPECT_TRUE(copilot_types().empty());
}

TEST_F(ShortcutActions, AnswerShortcutsAnnounceTheModeOnly) {
  press("Ctrl+Alt+Space");
  EXPECT_THAT(copilot_types(), ::testing::ElementsAre("windowModeChanged"));
  press("Ctrl+Alt+PageDown");
  EXPECT_EQ(copilot_types().back(), "windowModeChanged");
  // Index 0 is the mode event of the first press, so the scroll action comes at index 1 and its
  // mode event after it.
  EXPECT_EQ(copilot_types()[1], "uiAction:scrollDown");
}

TEST_F(ShortcutActions, AFailedScreenSolveBecomesAnAlertAndAReleaseDoesNothing) {
  press("Ctrl+Alt+S", ShortcutState::Released);
  EXPECT_TRUE(copilot_types().empty());
  press("Ctrl+Alt+S");
  EXPECT_THAT(copilot_types(), ::testing::ElementsAre("systemAlert", "windowModeChanged"));
  // The outer payload is the copilot event with its type; the inner one holds the alert's own
  // fields.
  const auto alert = desktop.app().events().front().payload["payload"];
  EXPECT_EQ(alert["level"], "error");
  EXPECT_EQ(alert["code"], "generic");
  EXPECT_EQ(alert["message"], "NoVisionKey: error.Unauthorized");  // no key stored, no session
}

TEST_F(ShortcutActions, TheTrayTogglesReturnToTheFirstState) {
  // The toggles are called without press, so the UI is waited for once, after both have run.
  handle_global_shortcut(desktop.app(), OverlayToggle::Visibility);
  handle_global_shortcut(desktop.app(), OverlayToggle::Visibility);
  rt::run_on_ui(desktop.windows().ui(), [] {});
  EXPECT_TRUE(overlay().state().visible);
  handle_global_shortcut(desktop.app(), OverlayToggle::ClickThrough);
  EXPECT_TRUE(desktop.session().window_mode.lock()->mode.clickThrough);
  EXPECT_THAT(copilot_types(), ::testing::ElementsAre("windowModeChanged", "windowModeChanged", "windowModeChanged"));
}

TEST_F(ShortcutActions, ASecondStartShowsTheMainWindowAndTheOverlayUndocked) {
  ASSERT_TRUE(dock_overlay(desktop.app(), desktop.session(), true));
  ASSERT_TRUE(overlay().hide());
  ASSERT_TRUE(desktop.window("settings").hide());
  ASSERT_TRUE(desktop.window("settings").set_skip_taskbar(true));
  lifecycle::second_launch_task(desktop.app());
  // Runs the launch handler on the UI as well, after the task was called directly. The second pass
  // must leave the windows as the first did, and the empty task that follows waits for work the
  // handler queued.
  rt::run_on_ui(desktop.windows().ui(), [&] { lifecycle::handle_second_launch(desktop.app(), {}); });
  rt::run_on_ui(desktop.windows().ui(), [] {});
  EXPECT_TRUE(desktop.window("settings").state().visible);
  EXPECT_TRUE(desktop.window("settings").state().focused);
  EXPECT_FALSE(desktop.window("settings").state().skip_taskbar);
  EXPECT_FALSE(desktop.session().overlay_dock.lock()->docked);
  EXPECT_TRUE(overlay().state().visible);
  EXPECT_FALSE(desktop.session().window_mode.lock()->mode.hidden);
}

}  // namespace
}  // namespace parlune::os
