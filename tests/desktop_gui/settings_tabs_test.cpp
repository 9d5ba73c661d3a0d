// The settings page in the real program on the Linux desktop: the program's own
// run on a seeded data folder, each shown tab chosen with a real click, and a
// screenshot of every one in WebKitGTK, in both languages.
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "desktop_gui/page_driver.h"
#include "desktop_gui/set_up_user.h"
#include "lifecycle/entry.h"
#include "platform/linux/linux_desktop.h"
#include "support/process.h"
#include "support/temp_database.h"

namespace parlune::platform::linux_desktop {
namespace {

// Collects uncaught errors and unhandled rejections in an array on the window, to be read at the
// end of a pass. The array and its listeners vanish with the document, so this has to run again
// after a reload. Errors raised before it runs are not recorded.
const char* const kErrorsRecorded =
    "window.__settingsErrors = window.__settingsErrors || []; window.addEventListener('error', (e) => "
    "window.__settingsErrors.push(String(e.message)));"
    "window.addEventListener('unhandledrejection', (e) => window.__settingsErrors.push(String(e.reason))); return "
    "true;";

// The shown tabs and the element that opens each: a sidebar button or a section tab.
struct Tab {
  // Serves both as the data-guide-page value to wait for and as part of the picture's name.
  const char* id;
  // A CSS selector, which may list alternatives when the opener is known only by a translated
  // label.
  const char* opener;
};
// The order matters: "general" opens the section that holds the #settings-tab- buttons, so it
// stands before the rows that click them. The tutorials row lists two labels so that either
// wording of the button is found.
const Tab kTabs[] = {
    {"dashboard", "[data-tab='dashboard']"},
    {"workspace", "[data-tab='workspace']"},
    {"interviews", "[data-tab='interviews']"},
    {"profile", "[data-tab='profile']"},
    {"history", "[data-tab='history']"},
    {"practice", "[data-tab='practice']"},
    {"tutorials", "button[aria-label='Video tutorial'], button[aria-label='Video tutorials']"},
    {"guide", "[data-guide='nav-guide']"},
    {"general", ".settings-tools button:first-child"},
    {"account", "#settings-tab-account"},
    {"audio", "#settings-tab-audio"},
    {"providers", "#settings-tab-providers"},
    {"appearance", "#settings-tab-appearance"},
    {"hotkeys", "#settings-tab-hotkeys"},
    {"privacy", "#settings-tab-privacy"},
    {"diagnostics", "#settings-tab-diagnostics"},
};

// For each language the test first walks through the table of tabs and then runs three tours: one
// left early, one completed and one that crosses into the overlay. Tab and tour steps share one
// page and one error list, so an error raised anywhere after the recorder is installed fails the
// pass that caused it.
TEST(SettingsTabs, EveryShownTabInBothLanguages) {
  gtk_init(nullptr, nullptr);
  SetUpUserDesktop user;
  ASSERT_TRUE(user.seeded());
  LinuxDesktop& desktop = user.desktop();
  PageDriver driver(desktop.desktop().windows, "settings");
  PageDriver overlay(desktop.desktop().windows, "overlay");

  const auto run = run_program_with(desktop, driver, [&](std::string& failure) {
    driver.wait_for("document.querySelector('.settings-shell') && document.fonts.status === 'loaded'");
    for (const char* locale : {"en-US", "id-ID"}) {
      // Only the second pass sets a locale and reloads. The first takes the page as a new data
      // folder opens it and files its pictures under en-US.
      if (std::string(locale) == "id-ID") {
        driver.reload("localStorage.setItem('mirtoai_locale', 'id-ID');");
        driver.wait_for(
            "document.documentElement.lang === 'id-ID' && document.querySelector('.settings-shell') && "
            "document.fonts.status === 'loaded'");
      }
      // Has to follow the reload above, which would otherwise throw the recorder away.
      driver.evaluate(kErrorsRecorded);
      for (const auto& tab : kTabs) {
        driver.click(tab.opener);
        // For the row "audio" this waits for [data-guide-page="audio"], and the first pass then
        // writes settings-audio-en-US.png.
        driver.wait_for(std::string("document.querySelector('[data-guide-page=\"") + tab.id + "\"]')");
        driver.screenshot(std::filesystem::path(PARLUNE_SCREENSHOT_DIR) /
                          (std::string("settings-") + tab.id + "-" + locale + ".png"));
      }
      // A tour's coach over the control it explains, then the guide tab again once the tour is complete.
      const auto shot = [&](const std::string& name) {
        // An animation frame callback runs before its frame is painted. The second one can
        // therefore only run after the first frame has been dealt with, which lets the last change
        // reach the picture.
        driver.evaluate(
            "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))); return true;");
        driver.screenshot(std::filesystem::path(PARLUNE_SCREENSHOT_DIR) / ("settings-" + name + "-" + locale + ".png"));
      };
      // Placed beside its highlight, not over it, once the page has settled.
      const std::string coach_placed =
          "(() => { const card = document.querySelector('[data-testid=\"guide-coach\"]'); "
          "const spot = document.querySelector('.guide-spotlight'); "
          "if (!card || !spot || card.getAttribute('data-side') === 'fallback') return false; "
          "const c = card.getBoundingClientRect(), s = spot.getBoundingClientRect(); "
          "return c.top >= s.bottom || c.bottom <= s.top || c.left >= s.right || c.right <= s.left; })()";
      // The tours are started from the guide tab, and a tour leads away from it, so this runs
      // before each one. Waiting for an enabled tour button avoids a click that would do nothing.
      const auto open_guide = [&] {
        driver.click("[data-guide='nav-guide']");
        driver.wait_for("!!document.querySelector('[data-tour=\"shortcuts\"]:not(:disabled)')");
      };
      open_guide();
      driver.click("[data-tour='interview']");
      // Being apart in one direction is enough for the placement check: with a highlight from 100
      // to 140 and a card starting at 152, c.top >= s.bottom holds. A card whose side is
      // "fallback" does not count as placed.
      driver.wait_for("document.querySelector('#settings-content [data-guide-page=\"workspace\"]') && " + coach_placed);
      shot("guide-coach");
      // The exit button is known by its label, which is translated, so the selector names both
      // wordings and matches whichever the page shows.
      driver.click(
          "[data-testid='guide-coach'] button[aria-label='Exit tour'], [data-testid='guide-coach'] "
          "button[aria-label='Keluar dari tur']");
      driver.wait_for("!document.querySelector('[data-testid=\"guide-coach\"]')");
      open_guide();
      driver.click("[data-tour='shortcuts']");
      // The highlight follows the section as its rows load.
      driver.wait_for("document.querySelector('#settings-panel-hotkeys') && " + coach_placed +
                      " && (() => { const s = document.querySelector('.guide-spotlight')?.getBoundingClientRect(); "
                      "const t = document.querySelector('[data-guide=\"hotkeys\"]').getBoundingClientRect(); "
                      "return !!s && Math.abs(s.bottom - Math.min(innerHeight - 4, t.bottom + 3)) < 1; })()");
      // The wait above ties the highlight to the section's current bottom, capped at the window's
      // edge. In a window 800 high, a section ending at 500 needs a highlight ending at 503, and
      // one ending at 900 needs 796, each within one pixel.
      shot("guide-step");
      // This button completes the tour instead of leaving it, so the coach must go and the tour's
      // card must also carry its viewed mark.
      driver.click("[data-testid='guide-coach'] .button-primary");
      driver.wait_for(
          "!document.querySelector('[data-testid=\"guide-coach\"]') && "
          "!!document.querySelector('[data-tour=\"shortcuts\"] .guide-card-viewed')");
      shot("guide-viewed");
      // A step on the overlay: the tour shows the overlay, whose own coach takes over; the overlay sits
      // centred at the top of the screen.
      open_guide();
      driver.click("[data-tour='overlay']");
      driver.wait_for("document.querySelector('#settings-panel-appearance') && " + coach_placed);
      // Moves from the step in the appearance section to the one on the overlay. From here the
      // waits run in the overlay's own page, where the same placement check applies to its own
      // coach and highlight.
      driver.click("[data-testid='guide-coach'] .button-primary");
      overlay.wait_for("document.querySelector('.overlay-surface') && document.fonts.status === 'loaded' && " +
                       coach_placed);
      // The coach's last move painted: two frames after the page settled.
      overlay.evaluate("await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))); return true;");
      screenshot_overlay(std::filesystem::path(PARLUNE_SCREENSHOT_DIR) /
                         ("overlay-guide-step-" + std::string(locale) + ".png"));
      // The tour is left from the settings window while the overlay shows a coach as well. Both
      // pages are then checked, since ending it in one window has to clear the other.
      driver.click(
          "[data-testid='guide-coach'] button[aria-label='Exit tour'], [data-testid='guide-coach'] "
          "button[aria-label='Keluar dari tur']");
      driver.wait_for("!document.querySelector('[data-testid=\"guide-coach\"]')");
      overlay.wait_for("!document.querySelector('[data-testid=\"guide-coach\"]')");
      driver.evaluate("await window.__PARLUNE_BRIDGE__.invoke('set_window_mode', {hidden: true}); return true;");
      const auto errors = driver.evaluate("return window.__settingsErrors;");
      // The locale is put before the errors because both passes add to the same text, and the
      // second still runs when the first found some.
      if (!errors.empty()) failure += std::string(locale) + ": page errors " + errors.dump() + "\n";
    }
  });
  EXPECT_EQ(run.failure, "");
  EXPECT_EQ(run.code, 0) << run.errors;
}

// A fresh data folder opens on the first-run wizard; a set-up one never shows it.
TEST(SettingsTabs, AFreshUserOpensOnTheWizardAndASetUpOneOnTheDashboard) {
  gtk_init(nullptr, nullptr);
  for (const bool set_up : {false, true}) {
    // Each round gets a new home, so the set-up round cannot find data from the fresh one. It is
    // declared before the desktop and so outlives it.
    test::TempFolder home;
    setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    const auto data_folder = home.path() / "com.mirtoai.desktop";
    std::filesystem::create_directories(data_folder);
    if (set_up) {
      ASSERT_TRUE(seed_set_up_user(data_folder));
    }
    // Built only after the seeding, which creates the settings table itself and so needs a
    // database that the program has not opened yet.
    LinuxDesktop desktop(data_folder);
    PageDriver driver(desktop.desktop().windows, "settings");
    const std::string shown = set_up ? "dashboard" : "wizard";
    const auto run = run_program_with(desktop, driver, [&](std::string& failure) {
      driver.wait_for(std::string(set_up ? "document.querySelector('[data-guide-page=\"dashboard\"]')"
                                         : "document.querySelector('.wizard-window h1')") +
                      " && document.fonts.status === 'loaded'");
      driver.screenshot(std::filesystem::path(PARLUNE_SCREENSHOT_DIR) / ("settings-first-" + shown + ".png"));
      const bool wizard_now = driver.evaluate("return !!document.querySelector('.wizard-window');").get<bool>();
      // The two flags must differ. Set up with a wizard showing gives true and true, fresh without
      // one gives false and false, and both are failures. This adds to the wait above, which would
      // not notice a wizard shown along with the dashboard.
      if (wizard_now == set_up) failure += "the first view is not the " + shown + "\n";
    });
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(run.failure, "") << shown;
    EXPECT_EQ(run.code, 0) << run.errors;
  }
}

}  // namespace
}  // namespace parlune::platform::linux_desktop
