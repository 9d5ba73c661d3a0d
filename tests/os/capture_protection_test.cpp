/*
 * Exercises the self-test that shows a marker in the overlay, captures the screen and judges
 * whether the marker was visible. The fixture plays the overlay page: it answers the emitted show
 * and hide actions by changing the in-memory screen and confirming, with flags that make it leave
 * out either step. The tests follow the verdict, the alerts and the errors, and check that a run
 * that breaks off leaves the overlay docked and hidden as before. The last test looks at the
 * confirmation signal alone.
 */
#include <gtest/gtest.h>

#include "os/capture_protection_check.h"
#include "os/overlay_dock.h"
#include "rt/ui_dispatch.h"
#include "support/desktop_fixture.h"
#include "support/screen_images.h"

namespace parlune::os {
namespace {

using namespace std::chrono_literals;

// The self-test on the set-up in-memory desktop, with a stand-in overlay page:
// on showStealthPattern it paints the marker (or not) on the screen and
// confirms through stealth_pattern_ready; on hideStealthPattern it removes it.
class CaptureProtection : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(desktop.set_up());
    desktop.app().on_emit([this](const testing::TestApp::Event& event) {
      // Other events, such as the alerts the self-test raises, pass through here as well and are
      // ignored.
      if (event.name != "copilot-event" || event.payload["type"] != "uiAction") return;
      const auto action = event.payload["payload"]["action"];
      if (action == "showStealthPattern") {
        // Runs before the marker is painted and confirmed, so a hook that starts another test does
        // so while the first is still under way.
        if (during_show) during_show();
        auto frame = test::gradient_noise_image(1920, 1080, 1, 0);
        if (paints) test::fill_block(frame, 600, 400, 32, 32, 255, 18, 142);
        // The frame has to be in place before the confirmation, which is what lets the waiting
        // test go on to capture.
        screen().set_frame(1, std::move(frame));
        if (confirms) (void)stealth_pattern_ready("overlay", desktop.session());
      } else if (action == "hideStealthPattern") {
        // The same background as in the show step, so the two frames differ only by the marker.
        screen().set_frame(1, test::gradient_noise_image(1920, 1080, 1, 0));
      }
    });
  }

  platform::memory::MemoryScreen& screen() { return *desktop.app().memory().screen; }
  platform::memory::MemoryWindow& overlay() { return desktop.window("overlay"); }
  // Docking posts a show of the tab to the UI thread: hiding behind it there is
  // what a user's later hide does; hiding from here could run before that show.
  void dock_and_hide() {
    ASSERT_TRUE(os::dock_overlay(desktop.app(), desktop.session(), true));
    ASSERT_TRUE(rt::run_on_ui(desktop.app().desktop().windows.ui(), [this] { return overlay().hide(); }));
  }
  Result<StealthTestResult, lib::AppError> run() {
    // Short timings, so that a run without a confirmation gives up quickly.
    return stealth_self_test(desktop.app(), desktop.session(), StealthTimings{200ms, 1ms});
  }
  // Gathers from the whole event log since set-up, so the result grows over several runs in one
  // test and a pass leaves it unchanged.
  std::vector<std::string> alerts() {
    std::vector<std::string> out;
    for (const auto& event : desktop.app().events()) {
      if (event.name == "copilot-event" && event.payload["type"] == "systemAlert" &&
          event.payload["payload"]["code"] == "stealthFailed") {
        out.push_back(event.payload["payload"]["message"]);
      }
    }
    return out;
  }

  testing::SetUpDesktop desktop;
  // Read at each show action, so a test can change them between runs.
  bool paints = true;
  bool confirms = true;
  std::function<void()> during_show;
};

// A desktop that cannot protect a window: the test says what it saw there, and never passes.
class UnprotectedCapture : public CaptureProtection {
 protected:
  void SetUp() override {
    // Set before the base set-up, so the desktop is already without protection when the program
    // starts on it.
    desktop.windows().set_capture_exclusion(false);
    CaptureProtection::SetUp();
  }
};

TEST_F(UnprotectedCapture, TheVerdictNamesThisDesktopInPlainWords) {
  auto seen = run();
  ASSERT_TRUE(seen);
  EXPECT_EQ(*seen, (StealthTestResult{false, kSeenWithoutProtection}));
  EXPECT_EQ(alerts(), std::vector<std::string>{kSeenWithoutProtection});
  paints = false;
  auto unseen = run();
  ASSERT_TRUE(unseen);
  // Not seeing the marker is no pass here: the flag stays false and only the text differs from the
  // seen case.
  EXPECT_EQ(*unseen, (StealthTestResult{false, kUnseenWithoutProtection}));
}

TEST_F(CaptureProtection, TheVerdictFollowsWhatTheCaptureSawWithOneAlertPerFailure) {
  auto seen = run();
  ASSERT_TRUE(seen) << lib::app_error_text(seen.error());
  EXPECT_EQ(*seen, (StealthTestResult{false, kMarkerSeen}));
  EXPECT_EQ(alerts(), std::vector<std::string>{kMarkerSeen});

  paints = false;
  auto clean = run();
  ASSERT_TRUE(clean);
  EXPECT_EQ(*clean, (StealthTestResult{true, kProtectionWorks}));
  EXPECT_EQ(alerts().size(), 1u);  // none for a pass

  // With the script emptied the run still returns a verdict, a failed one with its own text, and
  // it adds a second alert.
  screen().script({});
  paints = false;
  auto nothing = run();
  ASSERT_TRUE(nothing);
  EXPECT_EQ(*nothing, (StealthTestResult{false, kNoUsableMonitor}));
  EXPECT_EQ(alerts(), (std::vector<std::string>{kMarkerSeen, kNoUsableMonitor}));
}

TEST_F(CaptureProtection, WithoutAConfirmationItIsInconclusiveAndTheOverlayIsPutBack) {
  confirms = false;
  // Starts from docked and hidden, a state the self-test has to disturb to show its marker, so the
  // checks below can tell whether it was restored.
  dock_and_hide();
  auto result = run();
  // Without a confirmation the capture proves nothing either way, so the outcome is an error
  // instead of a verdict, and no alert is raised.
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(),
            lib::detailed_error(lib::ErrorKind::Inconclusive, "error.stealth_inconclusive", kNoConfirmation));
  EXPECT_TRUE(desktop.session().overlay_dock.lock()->docked);
  EXPECT_FALSE(*overlay().is_visible());
  EXPECT_TRUE(alerts().empty());
}

TEST_F(CaptureProtection, ASecondTestIsBusyAndTheFirstGoesOn) {
  // Optional, so the assertion below can tell that the hook really ran.
  std::optional<Result<StealthTestResult, lib::AppError>> second;
  // Starts the second test from inside the first one's show step. It must be turned away as Busy
  // without disturbing the first, which still reaches its verdict.
  during_show = [&] { second = run(); };
  auto first = run();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->error(), lib::plain_error(lib::ErrorKind::Busy, "error.RateLimited"));
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, (StealthTestResult{false, kMarkerSeen}));
  // Cleared first, or the next run would start a nested one again.
  during_show = nullptr;
  EXPECT_TRUE(run());  // the permit came back
}

TEST_F(CaptureProtection, RefusalsBeforeAnythingIsShown) {
  // Build 19040 is refused and 19041 accepted, which fixes the lower bound exactly.
  desktop.app().memory().os_version.set(platform::OsVersion{10, 0, 19040});
  EXPECT_EQ(run().error(), lib::plain_error(lib::ErrorKind::UnsupportedOs, "error.OsUnsupported"));
  desktop.app().memory().os_version.set(platform::OsVersion{10, 0, 19041});
  EXPECT_TRUE(run());
}

TEST_F(CaptureProtection, AFailedEmitOrHandOverLeavesTheOverlayAsItWas) {
  // How many UI jobs an undocking posts: the hand-over after them is refused below.
  std::size_t before = desktop.windows().ui_posts();
  ASSERT_TRUE(os::dock_overlay(desktop.app(), desktop.session(), true));
  // Counted after docking, so that the difference below holds the undocking's posts alone. If the
  // counter went from 5 to 7, undocking would be 2, and the refusal set later would let two posts
  // through and reject the third.
  before = desktop.windows().ui_posts();
  ASSERT_TRUE(os::dock_overlay(desktop.app(), desktop.session(), false));
  const std::size_t undocking = desktop.windows().ui_posts() - before;
  // Docks and hides again, since the measurement left the overlay undocked.
  dock_and_hide();

  desktop.app().fail_emits("the page is gone");
  EXPECT_EQ(run().error(), lib::plain_error(lib::ErrorKind::Internal, "error.internal"));
  EXPECT_TRUE(desktop.session().overlay_dock.lock()->docked);
  EXPECT_FALSE(*overlay().is_visible());
  // Emits work again from here, so the second failure can come only from the refused post.
  desktop.app().fail_emits(std::nullopt);

  // The undocking itself goes through and the step after it fails, so the self-test has to dock
  // and hide the overlay again on its way out.
  desktop.windows().refuse_ui_post_after(undocking);
  EXPECT_EQ(run().error(), lib::plain_error(lib::ErrorKind::Window, "error.internal"));
  EXPECT_TRUE(desktop.session().overlay_dock.lock()->docked);
  EXPECT_FALSE(*overlay().is_visible());
}

TEST(StealthPatternReady, OnlyTheOverlayWakesTheWaitingTest) {
  testing::SetUpDesktop desktop;
  ASSERT_TRUE(desktop.set_up());
  auto& state = desktop.session();
  // Listening starts before either call, so a signal sent before the wait is still noticed.
  const auto waiter = state.pattern_ready.listen();
  EXPECT_EQ(stealth_pattern_ready("settings", state).error(),
            lib::plain_error(lib::ErrorKind::Denied, "error.internal"));
  // A deadline of now makes this a poll: it reports whether the signal has come without blocking.
  // The refused call from "settings" must not have set it.
  EXPECT_FALSE(waiter.wait_until(std::chrono::steady_clock::now()));
  EXPECT_TRUE(stealth_pattern_ready("overlay", state));
  EXPECT_TRUE(waiter.wait_until(std::chrono::steady_clock::now()));
}

}  // namespace
}  // namespace parlune::os
