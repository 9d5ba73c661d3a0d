/*
 * Checks how a requested window mode reaches the overlay, the session, the settings and the
 * listeners, and what remains when one of these steps fails. The apply helper sends one change
 * whose unset fields leave that part of the mode alone. The in-memory window can be told to fail
 * or to ignore a call, which lets the tests separate what was asked for from what the window
 * really does. Stealth gets the most attention, because it may be requested while the overlay is
 * hidden and take effect later.
 */
#include "lib/error_conversions.h"
#include "os/window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "db/settings.h"
#include "lib/event_payload.h"
#include "support/desktop_fixture.h"

namespace parlune::os {
namespace {

using ::testing::Contains;
using ::testing::Not;

class WindowModes : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(desktop.set_up()); }
  platform::memory::MemoryWindow& overlay() { return desktop.window("overlay"); }
  // An empty optional means the setting was never written, which is different from a stored
  // "false".
  std::optional<std::string> stored(const char* key) {
    return *db::get_setting(*desktop.app().states().find<db::DbRepo>(), key);
  }
  Result<WindowMode, lib::AppError> apply(WindowModeChange change) {
    return apply_window_mode(desktop.app(), desktop.session(), change);
  }
  std::vector<std::string> event_names() {
    std::vector<std::string> names;
    for (const auto& event : desktop.app().events()) names.push_back(event.name);
    return names;
  }
  testing::SetUpDesktop desktop;
};

// On a hidden overlay the request is recorded in the mode, the flag and the settings, but the
// window is not touched. show_window_protected reads the flag later and applies it.
TEST_F(WindowModes, StealthOnAHiddenOverlayWaitsForItsNextShow) {
  // Drops the calls made during set-up, so the list shows what this change did.
  overlay().clear_operations();
  auto mode = apply({.stealth = true});
  ASSERT_TRUE(mode);
  EXPECT_TRUE(mode->stealth);
  EXPECT_TRUE(overlay_stealth_flag().load());
  EXPECT_THAT(overlay().operations(), Not(Contains("set_capture_excluded(true)")));
  EXPECT_EQ(stored("window_stealth"), "true");

  // Shown later, the protection is applied then.
  rt::run_on_ui(desktop.windows().ui(), [&] { show_window_protected(desktop.app(), overlay()); });
  EXPECT_TRUE(overlay().state().capture_excluded);
}

TEST_F(WindowModes, ProtectionTheDesktopCannotGiveIsReportedNotClaimed) {
  ASSERT_TRUE(overlay().show());
  overlay().fail("set_capture_excluded", "capture protection is not available on this desktop: not applied");
  auto refused = apply({.stealth = true});
  EXPECT_EQ(refused.error(), lib::window_error("capture protection is not available on this desktop: not applied"));
  // A refusal on a visible overlay leaves both the mode and the settings as they were, so stealth
  // is not reported as on.
  EXPECT_FALSE(desktop.session().window_mode.lock()->mode.stealth);
  EXPECT_FALSE(stored("window_stealth"));

  // Raises the flag by hand to reach a show whose protection fails. The overlay still appears, and
  // an event tells the user that the setting was not applied.
  overlay_stealth_flag().store(true);
  rt::run_on_ui(desktop.windows().ui(), [&] { show_window_protected(desktop.app(), overlay()); });
  EXPECT_EQ(desktop.app().events().back().name, "capture-protection-error");
  EXPECT_EQ(desktop.app().events().back().payload,
            "Screen capture setting could not be applied. Retry the Stealth switch.");
  EXPECT_TRUE(overlay().state().visible);
}

TEST_F(WindowModes, AnUnconfirmedProtectionIsAFailure) {
  ASSERT_TRUE(overlay().show());
  // The call reports no failure but changes nothing, so the error can come just from reading the
  // window's state back.
  overlay().ignore_capture_requests(true);
  EXPECT_EQ(apply({.stealth = true}).error().details, "the window system did not confirm the requested capture mode");
}

// Values outside 0.4 to 0.95 move to the nearer limit: 0.2 becomes 0.4. The stored text is the
// short form of the float; widened to double, 0.4f would read 0.4000000059604645.
TEST_F(WindowModes, OpacityIsClampedAndStoredInItsShortestForm) {
  const struct {
    double given;
    float kept;
    const char* stored;
  } cases[] = {{0.2, 0.4f, "0.4"}, {1.5, 0.95f, "0.95"}, {0.7, 0.7f, "0.7"}};
  for (const auto& c : cases) {
    auto mode = apply({.bg_opacity = c.given});
    ASSERT_TRUE(mode);
    EXPECT_FLOAT_EQ(mode->bgOpacity, c.kept);
    EXPECT_EQ(stored("window_bg_opacity"), c.stored);
  }
  // NaN has no nearest limit, so it is refused, and the 0.7 from the last case stays.
  EXPECT_EQ(apply({.bg_opacity = std::nan("")}).error(),
            lib::plain_error(lib::ErrorKind::Validation, "error.invalid_opacity"));
  EXPECT_FLOAT_EQ(desktop.session().window_mode.lock()->mode.bgOpacity, 0.7f);
}

TEST_F(WindowModes, NoChangeAnnouncesTheModeAndStoresNothing) {
  auto mode = apply({});
  ASSERT_TRUE(mode);
  // The same mode goes out twice: bare under window-mode, then wrapped with a type as a copilot
  // event. The exact text also fixes the order of the keys.
  EXPECT_THAT(event_names(), ::testing::ElementsAre("window-mode", "copilot-event"));
  EXPECT_EQ(desktop.app().events()[0].payload.dump(),
            R"({"stealth":false,"clickThrough":false,"hidden":false,"bgOpacity":0.88})");
  EXPECT_EQ(
      desktop.app().events()[1].payload.dump(),
      R"({"type":"windowModeChanged","payload":{"stealth":false,"clickThrough":false,"hidden":false,"bgOpacity":0.88}})");
  EXPECT_FALSE(stored("window_stealth"));
  EXPECT_FALSE(stored("window_bg_opacity"));
}

TEST_F(WindowModes, ClickThroughWaitsWhileDockedOrHeldInteractive) {
  // The guard is held to the end of the test, and the functions below work on the state it has
  // locked.
  auto state = desktop.session().window_mode.lock();
  state->docked = true;
  // The wish is kept in the mode, but a docked tab has to stay clickable, so the window goes on
  // taking the mouse.
  ASSERT_TRUE(set_click_through(*state, overlay(), true));
  EXPECT_FALSE(overlay().state().ignore_cursor_events);
  state->docked = false;
  ASSERT_TRUE(set_temporary_interactive(*state, overlay(), true));
  EXPECT_FALSE(overlay().state().ignore_cursor_events);
  // Ending the hold applies the click-through that was waiting. The window then ignores the mouse
  // and no longer takes focus.
  ASSERT_TRUE(set_temporary_interactive(*state, overlay(), false));
  EXPECT_TRUE(overlay().state().ignore_cursor_events);
  EXPECT_TRUE(overlay().state().no_activate);
  EXPECT_TRUE(state->mode.clickThrough);
}

TEST_F(WindowModes, AStealthChangeStaysStoredAndAnnouncedWhenALaterStepFails) {
  ASSERT_TRUE(overlay().show());
  overlay().fail("hide", "no hiding today");
  // Stealth is applied, stored and announced before the hide is tried, so the later error does not
  // take it back. A caller that gets an error cannot assume that nothing changed.
  EXPECT_EQ(apply({.stealth = true, .hidden = true}).error(), lib::window_error("no hiding today"));
  EXPECT_TRUE(overlay().state().capture_excluded);
  EXPECT_TRUE(desktop.session().window_mode.lock()->mode.stealth);
  EXPECT_EQ(stored("window_stealth"), "true");
  EXPECT_THAT(event_names(), Contains("window-mode"));
  // The same holds for a bad opacity: stealth is already stored as false when the value is
  // refused, and no opacity is written.
  EXPECT_EQ(apply({.stealth = false, .bg_opacity = std::nan("")}).error(),
            lib::plain_error(lib::ErrorKind::Validation, "error.invalid_opacity"));
  EXPECT_EQ(stored("window_stealth"), "false");
  EXPECT_FALSE(stored("window_bg_opacity"));
}

TEST_F(WindowModes, AFailedHideLeavesTheModeAlone) {
  ASSERT_TRUE(overlay().show());
  overlay().fail("hide", "no hiding today");
  EXPECT_EQ(apply({.hidden = true}).error(), lib::window_error("no hiding today"));
  // The window is hidden first and the mode follows, so a failed hide does not leave a visible
  // overlay marked as hidden.
  EXPECT_FALSE(desktop.session().window_mode.lock()->mode.hidden);
}

TEST_F(WindowModes, TheModeReportsTheRealProtectionOfAVisibleOverlay) {
  // Set in the session alone, so the mode and the window disagree. While hidden, the mode answers
  // with the wish; once visible, with the window's real state, which is unprotected.
  desktop.session().window_mode.lock()->mode.stealth = true;
  auto hidden = get_window_mode(desktop.app(), desktop.session());
  EXPECT_TRUE(hidden->stealth);
  ASSERT_TRUE(overlay().show());
  auto shown = get_window_mode(desktop.app(), desktop.session());
  EXPECT_FALSE(shown->stealth);
}

TEST_F(WindowModes, MainWindowPrivacyIsTheSettingsWindowsAlone) {
  // The first argument names the calling window, and any but the settings window is refused here
  // by the overlay's example.
  EXPECT_EQ(main_window_privacy("overlay", desktop.app(), true).error(),
            lib::plain_error(lib::ErrorKind::Denied, "error.internal"));
  ASSERT_TRUE(desktop.window("settings").hide());
  EXPECT_EQ(main_window_privacy("settings", desktop.app(), true), true);
  EXPECT_EQ(stored("main_window_stealth"), "true");
  // With no value given the call reads the current setting and leaves it as it is.
  EXPECT_EQ(main_window_privacy("settings", desktop.app(), std::nullopt), true);
}

}  // namespace
}  // namespace parlune::os
