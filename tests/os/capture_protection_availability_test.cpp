/*
 * Runs one scenario on two in-memory desktops, one that can keep windows out of captures and one
 * that cannot. The stored choice asks for protection in both. What the program reports must follow
 * what the desktop can do, while the stored choice stays as the user left it.
 */
#include <gtest/gtest.h>

#include "db/settings.h"
#include "os/window.h"
#include "support/desktop_fixture.h"

namespace parlune::os {
namespace {

// The user chose protection for both windows; the desktop may or may not give it.
class CaptureProtectionAvailability : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // Both settings and the desktop's ability are in place before set_up, so set-up already meets
    // them.
    desktop.store("window_stealth", "true");
    desktop.store("main_window_stealth", "true");
    desktop.windows().set_capture_exclusion(GetParam());
    ASSERT_TRUE(desktop.set_up());
  }
  std::optional<std::string> stored(const char* key) {
    return *db::get_setting(*desktop.app().states().find<db::DbRepo>(), key);
  }
  std::size_t protection_errors() {
    std::size_t count = 0;
    // The comparison adds 0 or 1 to the count.
    for (const auto& event : desktop.app().events()) count += event.name == kCaptureProtectionErrorEvent;
    return count;
  }
  testing::SetUpDesktop desktop;
};

TEST_P(CaptureProtectionAvailability, OnlyADesktopThatProtectsClaimsItAndTheChoiceIsKept) {
  const bool possible = GetParam();
  auto& overlay = desktop.window("overlay");
  // The window is shown on the UI thread, and the checks below need that job to have run.
  rt::run_on_ui(desktop.windows().ui(), [&] { show_window_protected(desktop.app(), overlay); });
  EXPECT_EQ(overlay.state().capture_excluded, possible);
  EXPECT_EQ(protection_errors(), 0u) << "no retry can give what the desktop has not";

  auto mode = get_window_mode(desktop.app(), desktop.session());
  ASSERT_TRUE(mode);
  // The mode reports protection in effect, not the stored wish: with the wish "true" on a desktop
  // that cannot protect, this is false.
  EXPECT_EQ(mode->stealth, possible);
  auto main_window = main_window_privacy("settings", desktop.app(), std::nullopt);
  ASSERT_TRUE(main_window);
  EXPECT_EQ(*main_window, possible);

  // A request the desktop cannot give is refused and changes nothing stored.
  auto asked = apply_window_mode(desktop.app(), desktop.session(), {.stealth = true});
  EXPECT_EQ(asked.has_value(), possible);
  // True in both runs: a refused request must not overwrite the choice with what the desktop could
  // manage.
  EXPECT_EQ(stored("window_stealth"), "true");
  EXPECT_EQ(stored("main_window_stealth"), "true");
}

// Bool() supplies false and true; the lambda turns them into readable test names.
INSTANTIATE_TEST_SUITE_P(Desktops, CaptureProtectionAvailability, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Protecting" : "Unprotecting"; });

}  // namespace
}  // namespace parlune::os
