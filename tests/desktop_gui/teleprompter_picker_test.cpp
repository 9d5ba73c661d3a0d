// The overlay's script picker in the real program: a profile with two saved
// scripts, the overlay in teleprompter mode, a script chosen from the header's
// drop-down with real clicks, then shown and stored as the profile's selection;
// the drop-down and the quick settings' session tab photographed in both
// languages.
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "desktop_gui/page_driver.h"
#include "desktop_gui/set_up_user.h"
#include "lifecycle/entry.h"
#include "platform/linux/linux_desktop.h"
#include "support/process.h"

namespace parlune::platform::linux_desktop {
namespace {

// The seed below spells this id out again, because a raw string takes no substitution. Both must
// stay the same, or the query for the stored selection asks about another profile and finds no
// scripts.
constexpr const char* kProfileId = "7d1f6c2e-3b4a-4c5d-8e9f-0a1b2c3d4e5f";

// Runs in the settings page, where the driver lets it use await and return. The profile is saved
// before the scripts that carry its id. The assistant configuration is read first and written back
// with only the mode and the profile replaced, so its other fields keep their values. Only the
// first script has a position and a company, which decides what the entries' context shows later.
constexpr const char* kPickerSeed = R"(
  const bridge = window.__PARLUNE_BRIDGE__;
  const profile = { id: "7d1f6c2e-3b4a-4c5d-8e9f-0a1b2c3d4e5f", name: "Ana Putri", jobTitle: "Backend Engineer",
    resumeContent: "", resumeDigest: "", jobDescription: "", notes: "", customInstructions: "",
    notesLanguage: "English", answerLanguage: "English", codingLanguage: "Go", createdAt: 1766000000000, updatedAt: 1766000000000 };
  await bridge.invoke("profile_save", { profile });
  const script = (id, title, position, company, content) => ({ id, profileId: profile.id, title, position, company, vacancy: "",
    content, selected: false, createdAt: 0, updatedAt: 0 });
  await bridge.invoke("teleprompter_save", { script: script("3c9e1a20-5b7d-4f1e-9a2b-6c8d0e4f1a3b", "Opening", "Backend Engineer",
    "Nusantara Pay", "[Opening]\n\nGood morning, I am Ana and I build payment services.\n\nSituation: the ledger lost invoices at month end.\n\nResult: errors halved in one quarter.") });
  await bridge.invoke("teleprompter_save", { script: script("5e2b8c41-7d9f-4a3c-b1e6-8f0a2d4c6e9b", "Closing", "", "",
    "Thank you for your time. I am happy to answer any questions.") });
  const config = await bridge.invoke("assistant_get", {});
  await bridge.invoke("assistant_save", { config: { ...config, mode: "teleprompter", profileId: profile.id } });
  return true;)";

// Marks the drop-down's entry whose title is `title`, so that a real click can find it.
std::string mark_choice(const std::string& title) {
  // Dumping the title as JSON gives a quoted and escaped JavaScript string, so quotes in a title
  // cannot break the script. The mark becomes the attribute data-choice='yes', which the click's
  // selector looks for. A missing entry returns false instead of throwing, so the caller can name
  // it in its failure text.
  return "const entry = [...document.querySelectorAll('.script-picker .picker-option')].find((b) => "
         "b.querySelector('strong')?.textContent === " +
         nlohmann::json(title).dump() + "); if (!entry) return false; entry.dataset.choice = 'yes'; return true;";
}

TEST(TeleprompterPicker, ChoosesTheScriptFromTheHeaderInBothLanguages) {
  gtk_init(nullptr, nullptr);
  SetUpUserDesktop user;
  ASSERT_TRUE(user.seeded());
  LinuxDesktop& desktop = user.desktop();
  auto& windows = desktop.desktop().windows;
  PageDriver settings(windows, "settings");
  PageDriver overlay(windows, "overlay");
  const std::filesystem::path shots = std::filesystem::path(PARLUNE_SCREENSHOT_DIR) / "teleprompter-picker";
  std::filesystem::create_directories(shots);
  const auto overlay_shot = [&](const std::string& name) { screenshot_overlay(shots / name); };
  // Asks the backend through the bridge rather than reading the page. It returns the titles of
  // every selected script, so comparing with a one-element list also catches an earlier choice
  // that stayed selected.
  const std::string stored_selection =
      std::string("const all = await window.__PARLUNE_BRIDGE__.invoke('teleprompter_list', { profileId: '") +
      kProfileId + "' }); return all.filter((s) => s.selected).map((s) => s.title);";

  // Mismatches are appended to the failure text instead of asserted, so one run can report several
  // of them. They are checked once the program has ended.
  const auto run = run_program_with(desktop, settings, [&](std::string& failure) {
    settings.wait_for("document.querySelector('.settings-shell')");
    settings.evaluate(kPickerSeed);
    settings.evaluate("await window.__PARLUNE_BRIDGE__.invoke('show_overlay', {}); return true;");
    // Nothing is selected at first; each pass chooses the other script.
    struct Pass {
      std::string locale, before, choose;
    };
    // The order of the passes matters: the second starts from the selection the first one stored,
    // so its button must already read "Opening" after the reload, while the first still shows the
    // placeholder "Script".
    for (const Pass& pass : {Pass{"en-US", "Script", "Opening"}, Pass{"id-ID", "Opening", "Closing"}}) {
      overlay.reload("localStorage.setItem('mirtoai_locale', '" + pass.locale + "');");
      // Waiting for the language, the view and the fonts together keeps the clicks and pictures
      // below from meeting a half-loaded page.
      overlay.wait_for("document.documentElement.lang === '" + pass.locale +
                       "' && document.querySelector('.teleprompter-view') && document.fonts.status === 'loaded'");
      overlay.wait_for("document.querySelector(\"[data-picker='script']\")?.textContent === " +
                       nlohmann::json(pass.before).dump());
      overlay.click("[data-picker='script']");
      overlay.wait_for("document.querySelectorAll('.script-picker .picker-option[aria-pressed]').length === 2");
      const auto context = overlay.evaluate(
          "return [...document.querySelectorAll('.script-picker .picker-option small')].map((e) => e.textContent);");
      // The position and company of "Opening" are joined by a bar. "Closing" has neither and gets
      // no context element at all, so two entries yield a list of one.
      if (context != nlohmann::json::array({"Backend Engineer | Nusantara Pay"}))
        failure += "the entries' context reads " + context.dump() + "\n";
      overlay_shot("overlay-script-picker-" + pass.locale + ".png");

      // The mark has to be set before the click, since the selector finds nothing without it.
      if (!overlay.evaluate(mark_choice(pass.choose)).get<bool>()) failure += "no entry " + pass.choose + "\n";
      overlay.click("[data-choice='yes']");
      overlay.wait_for(
          "!document.querySelector('.script-picker') && "
          "document.querySelector(\"[data-picker='script']\")?.textContent === " +
          nlohmann::json(pass.choose).dump());
      // A phrase found in only one of the two scripts, so the view must show the chosen text and
      // not just its title.
      const std::string words = pass.choose == "Opening" ? "Good morning" : "Thank you";
      overlay.wait_for("document.querySelector('.teleprompter-scroll')?.textContent.includes(" +
                       nlohmann::json(words).dump() + ")");
      const auto stored = overlay.evaluate(stored_selection);
      if (stored != nlohmann::json::array({pass.choose})) failure += "stored as selected: " + stored.dump() + "\n";

      // The quick settings' session tab holds the same picker beside the scrolling.
      overlay.click("[data-quick-settings]");
      overlay.wait_for("document.querySelector('.quick-settings-tabs')");
      overlay.click(".quick-settings-tabs button:nth-child(2)");
      overlay.wait_for("document.querySelector('.quick-settings-body .script-picker')");
      // Scrolls to the end of the tab before the picture. The position can only rise above zero if
      // the content is taller than its box, so the wait that follows also proves that the tab
      // scrolls.
      overlay.evaluate(
          "const body = document.querySelector('.quick-settings-body'); body.scrollTop = body.scrollHeight; return "
          "true;");
      overlay.wait_for("document.querySelector('.quick-settings-body').scrollTop > 0");
      overlay_shot("overlay-quick-settings-script-" + pass.locale + ".png");
      // The button that opened the quick settings closes them again, which leaves the overlay
      // clear at the end of the pass.
      overlay.click("[data-quick-settings]");
      overlay.wait_for("!document.querySelector('.quick-settings')");
    }
  });
  EXPECT_EQ(run.failure, "");
  EXPECT_EQ(run.code, 0) << run.errors;
}

}  // namespace
}  // namespace parlune::platform::linux_desktop
