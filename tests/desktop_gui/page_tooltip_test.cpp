// Tooltips in the real program: the settings page and the overlay draw them, the
// web view shows none of its own, and a tooltip is gone once a click takes its
// element's page away or opens its menu, with the pointer still over the place.
// Both languages, photographed.
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "desktop_gui/page_driver.h"
#include "desktop_gui/set_up_user.h"
#include "lifecycle/entry.h"
#include "platform/linux/linux_desktop.h"
#include "support/process.h"

namespace parlune::platform::linux_desktop {
namespace {

constexpr const char* kTooltipPlanSeed = R"(
  const bridge = window.__PARLUNE_BRIDGE__;
  const profile = { id: "7d1f6c2e-3b4a-4c5d-8e9f-0a1b2c3d4e5f", name: "Ana Putri", jobTitle: "Backend Engineer",
    resumeContent: "", resumeDigest: "", jobDescription: "", notes: "", customInstructions: "", notesLanguage: "English",
    answerLanguage: "English", codingLanguage: "Go", createdAt: 1, updatedAt: 1 };
  await bridge.invoke("profile_save", { profile });
  const plan = { id: "9e8d7c6b-5a4f-4e3d-8c2b-1a0f9e8d7c6b", sessionMode: "interview", profileId: profile.id,
    companyId: null, introductionScriptId: null, title: "Interview | Backend", position: "Backend Engineer",
    vacancy: "", stage: "HR", format: "online", scheduledAt: null, timeZone: "UTC", durationMinutes: 60, location: "",
    meetingUrl: "", interviewer: "", notes: "", questions: "", followUp: "", status: "draft",
    sourceLanguage: "English", answerLanguage: "English", translationLanguage: "Indonesian", translations: false,
    answerStyle: "natural", answerLength: "balanced", preparation: [], createdAt: 1, updatedAt: 1 };
  await bridge.invoke("interview_save", { plan });
  return true;)";

constexpr const char* kPrepareButton = ".agenda-footer button:nth-child(2)";
constexpr const char* kAppMenuButton = "button.icon-button[aria-haspopup='menu']";

// The page's tooltip shows the title of the element `selector` finds.
std::string tooltip_of(const std::string& selector) {
  return "document.querySelector('.page-tooltip:not([hidden])')?.textContent === document.querySelector(\"" + selector +
         "\")?.title";
}
constexpr const char* kNoPageTooltip = "!document.querySelector('.page-tooltip:not([hidden])')";

// Whether GTK has a tooltip window of its own on the screen.
bool native_tooltip_shown(PageDriver& driver) {
  std::promise<bool> shown;
  auto answer = shown.get_future();
  driver.on_ui([&shown] {
    bool any = false;
    GList* windows = gtk_window_list_toplevels();
    for (GList* each = windows; each != nullptr; each = each->next) {
      auto* window = GTK_WINDOW(each->data);
      any = any || (gtk_widget_get_mapped(GTK_WIDGET(window)) &&
                    gtk_window_get_type_hint(window) == GDK_WINDOW_TYPE_HINT_TOOLTIP);
    }
    g_list_free(windows);
    shown.set_value(any);
  });
  return answer.get();
}

// GTK opens its tooltip half a second after the pointer stops; watching three
// times as long shows one that would come, without deciding what the page does.
void expect_no_native_tooltip(PageDriver& driver, std::string& failure, const std::string& where) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  while (std::chrono::steady_clock::now() < until) {
    if (native_tooltip_shown(driver)) {
      failure += "a native tooltip showed over " + where + "; ";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

TEST(PageTooltip, ThePageDrawsTooltipsThatGoWithTheirElement) {
  gtk_init(nullptr, nullptr);
  SetUpUserDesktop user;
  ASSERT_TRUE(user.seeded());
  LinuxDesktop& desktop = user.desktop();
  PageDriver driver(desktop.desktop().windows, "settings");
  PageDriver overlay(desktop.desktop().windows, "overlay");
  std::filesystem::create_directories(PARLUNE_SCREENSHOT_DIR);
  // The whole screen: a native tooltip is a window of its own.
  const auto shoot = [](std::string& failure, const std::string& name) {
    const auto file = std::filesystem::path(PARLUNE_SCREENSHOT_DIR) / name;
    if (!test::run_program({"import", "-window", "root", file.string()})) failure += "no screenshot " + name + "; ";
  };

  const auto run = run_program_with(desktop, driver, [&](std::string& failure) {
    driver.wait_for("document.querySelector('.settings-shell') && document.fonts.status === 'loaded'");
    driver.evaluate(kTooltipPlanSeed);
    for (const std::string locale : {"en-US", "id-ID"}) {
      driver.reload("localStorage.setItem('mirtoai_locale', '" + locale + "');");
      driver.wait_for("document.documentElement.lang === '" + locale +
                      "' && document.querySelector('.settings-shell') && document.fonts.status === 'loaded'");
      driver.click("[data-tab='interviews']");
      driver.wait_for("document.querySelector('.agenda-list li button')");
      driver.click(".agenda-list li button");
      driver.wait_for(std::string("document.querySelector('") + kPrepareButton + "')?.disabled === false");

      // The prepare button opens the Start tab: its tooltip goes with it.
      driver.hover(kPrepareButton);
      driver.wait_for(tooltip_of(kPrepareButton));
      shoot(failure, "tooltip-desktop-" + locale + ".png");
      expect_no_native_tooltip(driver, failure, "the prepare button");
      driver.click(kPrepareButton);
      driver.wait_for(std::string("document.querySelector(\"[data-tab='workspace'][aria-current='page']\") && ") +
                      kNoPageTooltip);
      expect_no_native_tooltip(driver, failure, "the Start tab");

      // The app menu: its tooltip closes as the menu opens.
      driver.hover(kAppMenuButton);
      driver.wait_for(tooltip_of(kAppMenuButton));
      driver.click(kAppMenuButton);
      driver.wait_for(std::string("document.querySelector('[role=menu]') && ") + kNoPageTooltip);
      expect_no_native_tooltip(driver, failure, "the app menu");
      shoot(failure, "tooltip-desktop-menu-" + locale + ".png");
      driver.start("document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));");

      // The overlay's small window keeps the tooltip inside; capture protection covers it there.
      driver.evaluate("await window.__PARLUNE_BRIDGE__.invoke('show_overlay', {}); return true;");
      overlay.reload();
      overlay.wait_for("document.documentElement.lang === '" + locale +
                       "' && document.querySelector('.overlay-start') && document.fonts.status === 'loaded'");
      overlay.hover(".overlay-start");
      overlay.wait_for(tooltip_of(".overlay-start"));
      if (!screenshot_overlay(std::filesystem::path(PARLUNE_SCREENSHOT_DIR) /
                              ("tooltip-desktop-overlay-" + locale + ".png")))
        failure += "no overlay screenshot; ";
      expect_no_native_tooltip(overlay, failure, "the overlay's start button");
    }
  });
  EXPECT_EQ(run.failure, "");
  EXPECT_EQ(run.code, 0) << run.errors;
}

}  // namespace
}  // namespace parlune::platform::linux_desktop
