// How the pages move under the user's hand in the real program on the Linux
// desktop: the mouse wheel scrolls every page (the first-run wizard's steps
// too), a tab opens at its top, and a message that appears moves no control.
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "desktop_gui/page_driver.h"
#include "desktop_gui/page_seeds.h"
#include "desktop_gui/set_up_user.h"
#include "os/capture_protection_check.h"
#include "platform/linux/linux_desktop.h"
#include "support/process.h"
#include "support/temp_database.h"

namespace parlune::platform::linux_desktop {
namespace {

// The folder for this file's screenshots. File names carry the locale, so the two languages do not
// overwrite each other.
const std::filesystem::path kMotionShots(PARLUNE_SCREENSHOT_DIR);

// In the page's script: the first enabled button whose text is one of the two languages' words.
std::string button(const std::string& english, const std::string& indonesian) {
  // The words go in as JSON, which quotes them for the script. The trimmed text must match one of
  // them exactly; with no match the expression is undefined.
  return "[...document.querySelectorAll('button')].find((b) => [" + nlohmann::json(english).dump() + ", " +
         nlohmann::json(indonesian).dump() + "].includes(b.textContent.trim()) && !b.disabled)";
}

// Clicks that button, in the page.
std::string press(const std::string& english, const std::string& indonesian) {
  // Gives true when it clicked and false when the button is missing or disabled, so it serves as a
  // condition for `wait_for`, which asks again until the button can be pressed. The condition
  // therefore has an effect each time it is asked, not just an answer.
  return "(() => { const b = " + button(english, indonesian) + "; if (b) b.click(); return !!b; })()";
}

// How far the page's scrolling boxes have scrolled, the farthest one.
const char* const kScrolled = "Math.max(...[...document.querySelectorAll('*')].map((e) => e.scrollTop))";

// Real wheel turns over the middle of the page.
void turn_wheel(PageDriver& driver, int notches) {
  // Half the inner size is a point in the page's own coordinates; a page of 1000 by 620 gives 500
  // and 310.
  const auto size = driver.evaluate("return {x: innerWidth / 2, y: innerHeight / 2};");
  // X reports a wheel turn as a button press, and button 5 is the wheel downwards. The 30 before
  // it is the pause between turns in milliseconds.
  if (!test::run_program({"xdotool", "mousemove", "--window", driver.window_id(), std::to_string(size["x"].get<int>()),
                          std::to_string(size["y"].get<int>()), "click", "--repeat", std::to_string(notches), "--delay",
                          "30", "5"})) {
    throw std::runtime_error("xdotool could not turn the wheel");
  }
}

// Shrinks the page's window below its content.
void shrink(LinuxDesktop& desktop, PageDriver& driver, const char* label) {
  // GTK calls belong on the UI thread, so the job is posted there. The window is unmaximized
  // first, because a maximized one would not take the new size.
  driver.on_ui([&desktop, label] {
    auto page = std::dynamic_pointer_cast<GtkPageWindow>(desktop.desktop().windows.window(label));
    gtk_window_unmaximize(page->gtk_window());
    gtk_window_resize(page->gtk_window(), 1000, 620);
  });
  // Resizing is a request that the window manager carries out later, so the page itself is asked
  // until its height has come down. The width is not checked.
  driver.wait_for("innerHeight <= 620");
}

// Walks the wizard to its third step in a small window and compares the scroll position before and
// after real wheel turns.
TEST(PageMotion, TheWizardsStepsScrollWithTheWheel) {
  gtk_init(nullptr, nullptr);
  // Each language gets a new home folder and a new desktop, so the second pass meets the first-run
  // wizard again and not what the first pass stored.
  for (const char* locale : {"en-US", "id-ID"}) {
    SCOPED_TRACE(locale);
    test::TempFolder home;
    // Set before the desktop is built, so that whatever looks up the data folder through the
    // environment finds the same place as the path passed in.
    setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    const auto data_folder = home.path() / "com.mirtoai.desktop";
    std::filesystem::create_directories(data_folder);
    LinuxDesktop desktop(data_folder);
    PageDriver driver(desktop.desktop().windows, "settings");
    const auto run = run_program_with(desktop, driver, [&](std::string& failure) {
      // The page must be there before it is reloaded: `reload` begins with a script that is
      // quietly skipped when the window does not exist yet.
      driver.wait_for("document.querySelector('.wizard-window h1')");
      driver.reload("localStorage.setItem('mirtoai_locale', '" + std::string(locale) + "');");
      driver.wait_for("document.querySelector('.wizard-window h1') && document.fonts.status === 'loaded'");
      // The click is part of the condition: while there is no card, the answer is false and the
      // question is repeated.
      driver.wait_for(
          "(() => { const card = document.querySelector('.access-card'); card?.click(); return !!card; })()");
      // One press for each of two steps. `wait_for` lets two frames be painted after the first,
      // which gives the wizard the chance to draw the next step before the second press.
      driver.wait_for(press("Continue", "Lanjut"));
      driver.wait_for(press("Continue", "Lanjut"));
      // The knowledge step's review, in a window smaller than its content.
      shrink(desktop, driver, "settings");
      // The label is matched as a part of the button's text and not as the whole, so `press` would
      // not do here.
      driver.wait_for(
          "(() => { const b = [...document.querySelectorAll('button')].find((b) => "
          "/Review & save|Tinjau & simpan/.test(b.textContent)); b?.click(); return !!b; })()");
      // Without something taller than the window the wheel would have nothing to move, and the
      // comparison below would say nothing about it.
      driver.wait_for("[...document.querySelectorAll('*')].some((e) => e.scrollHeight > innerHeight)");
      const auto before = driver.evaluate(std::string("return ") + kScrolled + ";").get<double>();
      turn_wheel(driver, 5);
      // A condition that holds at once leaves just the wait for two painted frames, so the
      // scrolling has been drawn when it is measured.
      driver.wait_for("true");
      const auto after = driver.evaluate(std::string("return ") + kScrolled + ";").get<double>();
      driver.screenshot(kMotionShots / ("wizard-wheel-" + std::string(locale) + ".png"));
      // Compared with the position before and not with zero, because a box may already have been
      // scrolled when the step opened.
      if (after <= before) failure += "the wheel did not scroll the wizard (" + std::to_string(after) + ")\n";
    });
    // Undone before the expectations and the next pass, so the variable does not go on naming this
    // pass's folder.
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(run.failure, "");
    EXPECT_EQ(run.code, 0) << run.errors;
  }
}

// Scrolls the guide tab down, opens the dashboard and reads the position of `#settings-content`,
// the box both tabs are shown in.
TEST(PageMotion, ATabOpensAtItsTopAfterAScrolledOne) {
  gtk_init(nullptr, nullptr);
  SetUpUserDesktop user;
  ASSERT_TRUE(user.seeded());
  PageDriver driver(user.desktop().desktop().windows, "settings");
  const auto run = run_program_with(user.desktop(), driver, [&](std::string& failure) {
    // Both languages share one run of the program; the reload applies the stored locale and starts
    // from a fresh page.
    for (const char* locale : {"en-US", "id-ID"}) {
      driver.reload("localStorage.setItem('mirtoai_locale', '" + std::string(locale) + "');");
      driver.wait_for("document.querySelector('.settings-shell') && document.fonts.status === 'loaded'");
      shrink(user.desktop(), driver, "settings");
      driver.click("[data-guide='nav-guide']");
      driver.wait_for(
          "document.querySelector('[data-guide-page=\"guide\"]') && "
          "document.querySelector('#settings-content').scrollHeight > innerHeight");
      turn_wheel(driver, 8);
      // The test proves something only if the first tab was really scrolled, so it waits for that
      // before changing tabs.
      driver.wait_for("document.querySelector('#settings-content').scrollTop > 0");
      // The dashboard is taller than the window too, so it could open scrolled.
      driver.click("[data-tab='dashboard']");
      driver.wait_for(
          "document.querySelector('[data-guide-page=\"dashboard\"]') && "
          "document.querySelector('#settings-content').scrollHeight > innerHeight");
      // `wait_for` returned after two painted frames, so a reset of the position done while the
      // tab was being drawn has already happened.
      const auto top = driver.evaluate("return document.querySelector('#settings-content').scrollTop;").get<double>();
      driver.screenshot(kMotionShots / ("tab-at-top-" + std::string(locale) + ".png"));
      // Any offset counts as a failure, but the text is only added to, so the other language is
      // still tried.
      if (top != 0) failure += std::string(locale) + ": the dashboard opened scrolled by " + std::to_string(top) + "\n";
    }
  });
  EXPECT_EQ(run.failure, "");
  EXPECT_EQ(run.code, 0) << run.errors;
}

// A screen whose message once pushed the control under the pointer.
struct MendedScreen {
  // Used in the screenshot's file name and in the failure text, so it must be unique among the
  // screens.
  const char* name;
  // The label of the window that has this screen; it decides which of the three drivers is used,
  // and any label other than "overlay" or "practice" falls to the settings.
  const char* window;
  // An async body that brings the booted window to the screen.
  std::string open;
  // The control the pointer rests on.
  std::string control;
  // Makes the message appear; it stands once `shown` holds.
  std::function<void(PageDriver&)> provoke;
  // An expression and not a body: it is joined to another condition with `&&`, so it must not hold
  // `return` or a semicolon.
  std::string shown;
  // An async body that leaves nothing unsaved, so the page reloads and the program quits without asking.
  std::string leave = "";
};

// In the page's script: waits until `found` finds something, and gives it.
const char* const kUntil =
    "const until = async (found) => { for (;;) { const got = found(); if (got) return got; "
    "await new Promise((resolve) => setTimeout(resolve, 20)); } };";

// A plan-less practice run with one answer, saved for the review to open.
constexpr const char* kSavedRun = R"(
  await window.__PARLUNE_BRIDGE__.invoke("practice_save_run", { run: { id: "0f8fad5b-d9cb-469f-a165-70867728950e",
    startedAt: 1766900000000, setup: { language: "en", focus: "general", position: "Backend Engineer", company: "Acme",
      profileId: null, planId: null, analysis: null },
    turns: [{ question: "Tell me about your Go work.", answer: "I built Go services at Acme.", delivery: null }],
    previous: [], feedback: null } });)";

// For each screen the pointer is put on a control, a message is made to appear, and the control's
// position before and after must be equal. Four screens in two languages make eight passes in one
// run of the program.
TEST(PageMotion, AMessageThatAppearsMovesNoControlUnderThePointer) {
  gtk_init(nullptr, nullptr);
  SetUpUserDesktop user;
  ASSERT_TRUE(user.seeded());
  auto& windows = user.desktop().desktop().windows;
  PageDriver settings(windows, "settings");
  PageDriver practice(windows, "practice");
  PageDriver overlay(windows, "overlay");
  const auto click = [](const std::string& english, const std::string& indonesian) {
    // The words are captured by copy, because the returned function is called long after this call
    // has ended. If the button is missing, the script throws instead of passing over it.
    return [=](PageDriver& page) { page.evaluate("(" + button(english, indonesian) + ").click(); return true;"); };
  };
  // Wherever it stands: the pointer's control alone says whether it pushed the page.
  const auto says = [](const std::vector<std::string>& texts) {
    // Several texts can be given so that one condition serves both languages; a single match in an
    // alert or a status is enough.
    return "[...document.querySelectorAll('[role=alert], [role=status]')].some((e) => " + nlohmann::json(texts).dump() +
           ".some((text) => e.textContent.includes(text)))";
  };
  const auto alert = [&says](const std::string& text) { return says({text}); };
  // Without a key the wizard's AI questions and the practice's feedback fail; the script library copies a
  // prompt; a failed capture protection warns in the overlay.
  const std::vector<MendedScreen> screens = {
      {"wizard-profile", "settings",
       std::string("(await until(() => document.querySelector('.settings-tools button'))).click();"
                   " (await until(() => document.querySelector('#settings-tab-general'))).click();"
                   " (await until(() => document.querySelector('#settings-panel-general') && ") +
           button("Open", "Buka") +
           ")).click();"
           " (await until(() => document.querySelector('.access-card'))).click();"
           " (await until(() => document.querySelector('.wizard-footer .button-primary:not(:disabled)'))).click();"
           " await until(() => document.querySelector('.audio-panel'));"
           " (await until(() => document.querySelector('.wizard-footer .button-primary:not(:disabled)'))).click();"
           " await until(() => document.querySelector('[data-preparation-field=resumeDigest]'));"
           " for (const [field, text] of [['name', 'Ana'], ['jobTitle', 'Engineer'], ['resumeDigest', 'Go at Acme.']]) "
           "{"
           " const e = document.querySelector(`[data-preparation-field=${field}]`);"
           " Object.getOwnPropertyDescriptor(Object.getPrototypeOf(e), 'value').set.call(e, text);"
           " e.dispatchEvent(new Event('input', { bubbles: true })); }"
           " (await until(() => document.querySelector('.profile-actions .primary'))).click();"
           " await until(() => " +
           button("Generate AI questions", "Buat pertanyaan AI") + ");",
       ".profile-fields textarea", click("Generate AI questions", "Buat pertanyaan AI"), alert("API"),
       "const save = document.querySelector('.profile-unsaved button'); if (save) { save.click();"
       " await until(() => !document.querySelector('.profile-unsaved')); }"},
      {"scripts-introduction-prompt", "settings",
       "document.querySelector(\"[data-tab='profile']\").click();"
       " (await until(() => document.querySelector('.profile-hub-tabs button:nth-child(2)'))).click();"
       " (await until(() => document.querySelector('.script-list header button:not(:disabled)'))).click();"
       " (await until(() => document.querySelector('.script-aids'))).open = true;",
       ".script-aids button:last-of-type", [](PageDriver& page) { page.click(".script-aids button:last-of-type"); },
       says({"Introduction prompt copied.", "Prompt perkenalan tersalin."})},
      {"practice-review", "practice",
       std::string(kSavedRun) + "(await until(() => " + button("Practice history", "Riwayat latihan") +
           ")).click(); (await until(() => " + button("Open", "Buka") + ")).click();" +
           " await until(() => document.querySelector('.practice-review-turn'));",
       ".practice-review-turn textarea", click("Refresh feedback", "Perbarui masukan"), alert("API")},
      {"overlay-stealth", "overlay", "await until(() => document.querySelector('.overlay-reading'));",
       ".overlay-reading",
       [&windows](PageDriver& page) {
         // The event is emitted on the UI thread, while the steps run on a thread of their own.
         // The call returns at once, and the wait for `shown` afterwards covers the delay.
         page.on_ui([&windows] {
           (void)windows.emit(
               "copilot-event",
               {{"type", "systemAlert"},
                {"payload", {{"code", "stealthFailed"}, {"level", "error"}, {"message", os::kSeenWithoutProtection}}}});
         });
       },
       says({"The test pattern", "Pola uji"})},
  };
  const auto shots = kMotionShots / "messages";
  // `screenshot` makes its own folder but `screenshot_overlay` does not, so it is made here for
  // both.
  std::filesystem::create_directories(shots);
  const auto run = run_program_with(user.desktop(), settings, [&](std::string& failure) {
    settings.wait_for("document.querySelector('.settings-shell') && document.fonts.status === 'loaded'");
    settings.evaluate(std::string(kSaveActiveProfile) + "return true;");
    // The practice and overlay windows are opened once, ahead of the loop, because their drivers
    // can reach a page only after its window exists.
    settings.evaluate("await window.__PARLUNE_BRIDGE__.invoke('show_practice', {}); return true;");
    settings.evaluate("await window.__PARLUNE_BRIDGE__.invoke('show_overlay', {}); return true;");
    for (const char* locale : {"en-US", "id-ID"}) {
      for (const MendedScreen& screen : screens) {
        const std::string where = std::string(locale) + " " + screen.name;
        PageDriver& page = screen.window == std::string("overlay")    ? overlay
                           : screen.window == std::string("practice") ? practice
                                                                      : settings;
        // The reload clears the message and the state left by the pass before, and brings in this
        // pass's locale.
        page.reload("localStorage.setItem('mirtoai_locale', '" + std::string(locale) + "');");
        page.wait_for("document.documentElement.lang === '" + std::string(locale) +
                      "' && document.fonts.status === 'loaded'");
        // Each body runs as a function of its own, so `until` has to be defined in it anew.
        // `until` has no limit itself; `evaluate` gives up after 60 seconds and throws.
        page.evaluate(std::string(kUntil) + screen.open + " return true;");
        // Lets two frames be painted, so that the position is not measured before the opened
        // screen has been drawn.
        page.wait_for("true");
        // The real pointer rests on the control, which must stay where it is (a notice of the stack may float
        // over it).
        const std::string control = "document.querySelector(" + nlohmann::json(screen.control).dump() + ")";
        // Whole pixels are compared, so a shift too small to change the rounded value does not
        // count as a move.
        const std::string place =
            "const r = " + control + ".getBoundingClientRect(); return [Math.round(r.left), Math.round(r.top)];";
        const auto before = page.evaluate(place);
        // The centre is rounded in the page because xdotool is given whole numbers: a control at
        // 100 that is 51 wide has its centre at 125.5, which becomes 126.
        const auto centre = page.evaluate("const r = " + control +
                                          ".getBoundingClientRect(); return [Math.round(r.x + r.width / 2), "
                                          "Math.round(r.y + r.height / 2)];");
        const std::string x = std::to_string(centre[0].get<int>());
        const std::string y = std::to_string(centre[1].get<int>());
        if (!test::run_program({"xdotool", "mousemove", "--window", page.window_id(), x, y}))
          throw std::runtime_error("xdotool could not move the pointer");
        // Asks the page what lies topmost at that point. The control or anything inside it will
        // do, but an element covering it is a failure. This is checked before the message appears,
        // as a notice may float over the control later.
        if (!page.evaluate("const e = document.elementFromPoint(" + x + ", " + y + "); return " + control +
                           ".contains(e);")
                 .get<bool>())
          failure += where + ": the pointer is not on the control\n";
        screen.provoke(page);
        // An element still sliding in could go on pushing the page, so the position is read once
        // the message stands and no animation is left.
        page.wait_for(screen.shown + " && document.getAnimations().length === 0");
        const auto after = page.evaluate(place);
        const auto shot = shots / (std::string(screen.name) + "-" + locale + ".png");
        // The overlay is cut from the picture of the whole screen, since its translucent surface
        // needs the desktop behind it; the other windows are photographed alone.
        if (screen.window == std::string("overlay")) {
          screenshot_overlay(shot);
        } else {
          page.screenshot(shot);
        }
        // Cleans up before the positions are compared. For a screen with no `leave` of its own
        // this does nothing but return.
        page.evaluate(std::string(kUntil) + screen.leave + " return true;");
        // A moved control is noted and the loop goes on, so one run lists each screen and language
        // that failed, with both positions.
        if (before != after)
          failure += where + ": the control moved from " + before.dump() + " to " + after.dump() + "\n";
      }
    }
  });
  EXPECT_EQ(run.failure, "");
  EXPECT_EQ(run.code, 0) << run.errors;
}

}  // namespace
}  // namespace parlune::platform::linux_desktop
