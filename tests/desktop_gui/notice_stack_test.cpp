// Banners and notices in the real program on the Linux desktop: a reminder that
// falls due and an error in the overlay arrive in the notice stack, so nothing
// the user reads or is about to click moves, and each carries one close button;
// screenshots of both windows in both languages.
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "desktop_gui/page_driver.h"
#include "desktop_gui/set_up_user.h"
#include "lifecycle/entry.h"
#include "platform/linux/linux_desktop.h"

namespace parlune::platform::linux_desktop {
namespace {

// Where the page's first controls stand: the tops of the elements the selector finds.
std::string tops(const std::string& selector) {
  // Gives the rounded top edges of at most twelve matches, in document order. Two results are
  // equal only if the same number of elements stand at the same heights, so an element that is
  // pushed down, added or removed among them shows up as a difference. Rounding hides shifts too
  // small to matter: 10.2 and 10.4 both give 10.
  return "return [...document.querySelectorAll(" + nlohmann::json(selector).dump() +
         ")].slice(0, 12).map((e) => Math.round(e.getBoundingClientRect().top));";
}

// For each language the test measures both windows, lets the notices arrive and measures again;
// equal numbers mean that nothing moved.
TEST(NoticeStack, ABannerAndAnErrorMoveNothingAndCloseOnce) {
  gtk_init(nullptr, nullptr);
  SetUpUserDesktop user;
  ASSERT_TRUE(user.seeded());
  LinuxDesktop& desktop = user.desktop();
  auto& windows = desktop.desktop().windows;
  PageDriver settings(windows, "settings");
  PageDriver overlay(windows, "overlay");
  // The payload is captured by copy, so the task does not depend on the caller's temporary. The
  // event name is captured as a bare pointer and must outlive the task, which a string literal
  // does.
  const auto emit = [&](const char* event, const nlohmann::ordered_json& payload) {
    settings.on_ui([&windows, event, payload] { (void)windows.emit(event, payload); });
  };
  const auto reminder = [&](const std::string& plan) {
    emit("interview-reminder", {{"title", "HR call"},
                                {"scheduledAt", 1893456000000},
                                {"planId", plan},
                                {"minutesBefore", 10},
                                {"nativeSent", false}});
  };
  const std::filesystem::path shots = std::filesystem::path(PARLUNE_SCREENSHOT_DIR) / "notices";
  std::filesystem::create_directories(shots);
  // The length check comes first because every() is true for an empty list: without it, a stack
  // with no notices would pass.
  const std::string one_close =
      "document.querySelectorAll('.notice-stack .toast-item').length > 0 && "
      "[...document.querySelectorAll('.notice-stack .toast-item')].every((t) => "
      "t.querySelectorAll('button[aria-label]').length === 1)";

  const auto run = run_program_with(desktop, settings, [&](std::string& failure) {
    settings.wait_for("document.querySelector('.settings-shell') && document.fonts.status === 'loaded'");
    // The overlay is opened by a command from the settings page, and only then can its own page be
    // waited for.
    settings.evaluate("await window.__PARLUNE_BRIDGE__.invoke('show_overlay', {}); return true;");
    overlay.wait_for("document.querySelector('.overlay-surface') && document.fonts.status === 'loaded'");
    int round = 0;
    // The first round uses the pages as they started; only the id-ID round stores a locale and
    // reloads both windows.
    for (const std::string locale : {"en-US", "id-ID"}) {
      if (locale == "id-ID") {
        settings.reload("localStorage.setItem('mirtoai_locale', 'id-ID');");
        // The shell alone could still belong to the page from before the reload, so the document's
        // language is checked too.
        settings.wait_for("document.documentElement.lang === 'id-ID' && document.querySelector('.settings-shell')");
        overlay.reload("localStorage.setItem('mirtoai_locale', 'id-ID');");
        overlay.wait_for("document.documentElement.lang === 'id-ID' && document.querySelector('.overlay-surface')");
      }
      const std::string settings_controls =
          "#settings-content button, #settings-content input, .settings-main h1, .settings-main h2";
      const std::string overlay_controls = ".overlay-surface button, .overlay-reading";
      // Measured anew in each round, after any reload, because texts of another language can lay
      // the page out differently.
      const auto settings_before = settings.evaluate(tops(settings_controls));
      const auto overlay_before = overlay.evaluate(tops(overlay_controls));
      // The counter gives every round its own plan id, plan-1 and then plan-2, so the second
      // reminder is not a repeat of the first.
      reminder("plan-" + std::to_string(++round));
      // One event is expected to reach both windows, so the banner is awaited in each before
      // anything is measured.
      settings.wait_for("document.querySelector('.notice-stack .reminder-banner')");
      overlay.wait_for("document.querySelector('.notice-stack .reminder-banner')");
      // An answer's error in the overlay, as the core reports one: it stands in the
      // answer area, after the answer.
      overlay.on_ui([&windows] {
        (void)windows.emit(
            "copilot-event",
            {{"type", "systemAlert"},
             {"payload", {{"code", "llmFailed"}, {"level", "error"}, {"message", "The AI service did not answer."}}}});
      });
      // The error has to be on the page before the overlay is measured, so that the comparison
      // covers the banner and the error together.
      overlay.wait_for("document.querySelector('.answer-error[role=alert]')");
      if (settings.evaluate(tops(settings_controls)) != settings_before)
        failure += locale + ": the settings page moved\n";
      if (overlay.evaluate(tops(overlay_controls)) != overlay_before) failure += locale + ": the overlay moved\n";
      if (!settings.evaluate("return " + one_close + ";").get<bool>())
        failure += locale + ": a settings notice has more than one close button\n";
      if (!overlay.evaluate("return " + one_close + ";").get<bool>())
        failure += locale + ": an overlay notice has more than one close button\n";
      settings.screenshot(shots / ("settings-reminder-" + locale + ".png"));
      screenshot_overlay(shots / ("overlay-reminder-error-" + locale + ".png"));
      // One click on the button must take the banner away, and the wait below holds the round
      // until it has gone.
      settings.click(".reminder-banner .toast-dismiss");
      settings.wait_for("!document.querySelector('.reminder-banner')");
    }
  });
  // Layout differences were gathered in the failure string, so both languages are reported
  // together here.
  EXPECT_EQ(run.failure, "");
  EXPECT_EQ(run.code, 0) << run.errors;
}

}  // namespace
}  // namespace parlune::platform::linux_desktop
