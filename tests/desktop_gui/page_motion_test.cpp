// How the settings page moves under the user's hand in the real program on the
// Linux desktop: the mouse wheel scrolls every page (the first-run wizard's
// steps too), and a tab opens at its top.
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "desktop_gui/page_driver.h"
#include "desktop_gui/set_up_user.h"
#include "platform/linux/linux_desktop.h"
#include "support/process.h"
#include "support/temp_database.h"

namespace parlune::platform::linux_desktop {
namespace {

const std::filesystem::path kMotionShots(PARLUNE_SCREENSHOT_DIR);

// Clicks the button whose text is one of the two languages' words, in the page.
std::string press(const std::string& english, const std::string& indonesian) {
  return "(() => { const b = [...document.querySelectorAll('button')].find((b) => [" + nlohmann::json(english).dump() +
         ", " + nlohmann::json(indonesian).dump() +
         "].includes(b.textContent.trim()) && !b.disabled); if (b) b.click(); return !!b; })()";
}

// How far the page's scrolling boxes have scrolled, the farthest one.
const char* const kScrolled = "Math.max(...[...document.querySelectorAll('*')].map((e) => e.scrollTop))";

// Real wheel turns over the middle of the page.
void turn_wheel(PageDriver& driver, int notches) {
  const auto size = driver.evaluate("return {x: innerWidth / 2, y: innerHeight / 2};");
  if (!test::run_program({"xdotool", "mousemove", "--window", driver.window_id(), std::to_string(size["x"].get<int>()),
                          std::to_string(size["y"].get<int>()), "click", "--repeat", std::to_string(notches), "--delay",
                          "30", "5"})) {
    throw std::runtime_error("xdotool could not turn the wheel");
  }
}

// Shrinks the page's window below its content.
void shrink(LinuxDesktop& desktop, PageDriver& driver, const char* label) {
  driver.on_ui([&desktop, label] {
    auto page = std::dynamic_pointer_cast<GtkPageWindow>(desktop.desktop().windows.window(label));
    gtk_window_unmaximize(page->gtk_window());
    gtk_window_resize(page->gtk_window(), 1000, 620);
  });
  driver.wait_for("innerHeight <= 620");
}

TEST(PageMotion, TheWizardsStepsScrollWithTheWheel) {
  gtk_init(nullptr, nullptr);
  for (const char* locale : {"en-US", "id-ID"}) {
    SCOPED_TRACE(locale);
    test::TempFolder home;
    setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    const auto data_folder = home.path() / "com.mirtoai.desktop";
    std::filesystem::create_directories(data_folder);
    LinuxDesktop desktop(data_folder);
    PageDriver driver(desktop.desktop().windows, "settings");
    const auto run = run_program_with(desktop, driver, [&](std::string& failure) {
      driver.wait_for("document.querySelector('.wizard-window h1')");
      driver.reload("localStorage.setItem('mirtoai_locale', '" + std::string(locale) + "');");
      driver.wait_for("document.querySelector('.wizard-window h1') && document.fonts.status === 'loaded'");
      driver.wait_for(
          "(() => { const card = document.querySelector('.access-card'); card?.click(); return !!card; })()");
      driver.wait_for(press("Continue", "Lanjut"));
      driver.wait_for(press("Continue", "Lanjut"));
      // The knowledge step's review, in a window smaller than its content.
      shrink(desktop, driver, "settings");
      driver.wait_for(
          "(() => { const b = [...document.querySelectorAll('button')].find((b) => "
          "/Review & save|Tinjau & simpan/.test(b.textContent)); b?.click(); return !!b; })()");
      driver.wait_for("[...document.querySelectorAll('*')].some((e) => e.scrollHeight > innerHeight)");
      const auto before = driver.evaluate(std::string("return ") + kScrolled + ";").get<double>();
      turn_wheel(driver, 5);
      driver.wait_for("true");
      const auto after = driver.evaluate(std::string("return ") + kScrolled + ";").get<double>();
      driver.screenshot(kMotionShots / ("wizard-wheel-" + std::string(locale) + ".png"));
      if (after <= before) failure += "the wheel did not scroll the wizard (" + std::to_string(after) + ")\n";
    });
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(run.failure, "");
    EXPECT_EQ(run.code, 0) << run.errors;
  }
}

TEST(PageMotion, ATabOpensAtItsTopAfterAScrolledOne) {
  gtk_init(nullptr, nullptr);
  SetUpUserDesktop user;
  ASSERT_TRUE(user.seeded());
  PageDriver driver(user.desktop().desktop().windows, "settings");
  const auto run = run_program_with(user.desktop(), driver, [&](std::string& failure) {
    for (const char* locale : {"en-US", "id-ID"}) {
      driver.reload("localStorage.setItem('mirtoai_locale', '" + std::string(locale) + "');");
      driver.wait_for("document.querySelector('.settings-shell') && document.fonts.status === 'loaded'");
      shrink(user.desktop(), driver, "settings");
      driver.click("[data-guide='nav-guide']");
      driver.wait_for(
          "document.querySelector('[data-guide-page=\"guide\"]') && "
          "document.querySelector('#settings-content').scrollHeight > innerHeight");
      turn_wheel(driver, 8);
      driver.wait_for("document.querySelector('#settings-content').scrollTop > 0");
      // The dashboard is taller than the window too, so it could open scrolled.
      driver.click("[data-tab='dashboard']");
      driver.wait_for(
          "document.querySelector('[data-guide-page=\"dashboard\"]') && "
          "document.querySelector('#settings-content').scrollHeight > innerHeight");
      const auto top = driver.evaluate("return document.querySelector('#settings-content').scrollTop;").get<double>();
      driver.screenshot(kMotionShots / ("tab-at-top-" + std::string(locale) + ".png"));
      if (top != 0) failure += std::string(locale) + ": the dashboard opened scrolled by " + std::to_string(top) + "\n";
    }
  });
  EXPECT_EQ(run.failure, "");
  EXPECT_EQ(run.code, 0) << run.errors;
}

}  // namespace
}  // namespace parlune::platform::linux_desktop
