// The profile hub, the teleprompter script library and the preparation return
// banner in the real program: a profile with a script and a plan that names it
// as its introduction, each view reached with real clicks and photographed in
// both languages.
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "desktop_gui/page_driver.h"
#include "desktop_gui/page_seeds.h"
#include "desktop_gui/set_up_user.h"
#include "lifecycle/entry.h"
#include "platform/linux/linux_desktop.h"

namespace parlune::platform::linux_desktop {
namespace {

// After the active profile: its script, selected, and a plan that introduces with it.
constexpr const char* kScriptAndPlan = R"(
  const script = { id: "6f8a0c2e-4b6d-4f8a-9c1e-3a5c7e9b1d3f", profileId: profile.id,
    title: "Perkenalan | Backend Engineer | Nusantara Pay", position: "Backend Engineer", company: "Nusantara Pay",
    vacancy: "Ledger service in Go.", content: "[Perkenalan]\nHalo, nama saya Ana Putri. Saya tertarik pada posisi Backend Engineer di Nusantara Pay.\n\n[Pengalaman relevan yang dapat saya buktikan]\nEnam tahun membangun layanan Go.",
    selected: false, createdAt: 0, updatedAt: 0 };
  await bridge.invoke("teleprompter_save", { script });
  await bridge.invoke("teleprompter_select", { profileId: profile.id, id: script.id });
  const plan = { id: "7a9c1e3b-5d7f-4b9d-8f2a-4c6e8a0c2e4b", sessionMode: "interview", profileId: profile.id,
    companyId: null, introductionScriptId: script.id, title: "Interview | Backend | Nusantara Pay",
    position: "Backend Engineer", vacancy: "Own the ledger service; Go, PostgreSQL, Kafka.", stage: "HR",
    format: "online", scheduledAt: null, timeZone: "Asia/Jakarta", durationMinutes: 60, location: "",
    meetingUrl: "", interviewer: "", notes: "", questions: "", followUp: "", status: "draft",
    sourceLanguage: "English", answerLanguage: "Indonesian", translationLanguage: "Indonesian", translations: false,
    answerStyle: "natural", answerLength: "balanced", preparation: [], createdAt: 0, updatedAt: 0 };
  await bridge.invoke("interview_save", { plan });
  return true;)";

// The records are saved once, before the locale loop, and both passes read the same data folder.
// Each pass therefore has to end with no unsaved edit and with the saved script and plan
// unchanged, or the second one would start from something else. Each click is followed by a wait
// for the state it leads to, so a later step never acts on the previous view.
TEST(ScriptLibrary, HubLibraryAndPlanIntroductionInBothLanguages) {
  gtk_init(nullptr, nullptr);
  SetUpUserDesktop user;
  // Stops here when sqlite3 could not write the configuration: the desktop is then never built,
  // and user.desktop() would read an empty optional.
  ASSERT_TRUE(user.seeded());
  LinuxDesktop& desktop = user.desktop();
  PageDriver driver(desktop.desktop().windows, "settings");
  const auto shot = [](const std::string& name) { return std::filesystem::path(PARLUNE_SCREENSHOT_DIR) / name; };

  const auto run = run_program_with(desktop, driver, [&](std::string&) {
    driver.wait_for("document.querySelector('.settings-shell') && document.fonts.status === 'loaded'");
    // The two strings run as one script, in this order: the second uses bridge and profile without
    // declaring them, and its closing return ends the whole evaluation.
    driver.evaluate(std::string(kSaveActiveProfile) + kScriptAndPlan);
    for (const std::string locale : {"en-US", "id-ID"}) {
      driver.reload("localStorage.setItem('mirtoai_locale', '" + locale + "');");
      // On the second pass the old page still carries en-US, so the lang check cannot be met until
      // the page has really come back in Indonesian. The font check keeps fallback glyphs out of
      // the pictures.
      driver.wait_for("document.documentElement.lang === '" + locale +
                      "' && document.querySelector('.settings-shell') && document.fonts.status === 'loaded'");
      // A preflight's hand-back stored by another window: the banner opens the profile at its facts.
      driver.evaluate(
          "localStorage.setItem('parlune_preparation_v1', JSON.stringify({ id: crypto.randomUUID(), "
          "target: 'profile', profileId: '3e5a7c9b-2d4f-4a6c-8e0b-1d3f5a7c9e2b', planId: null, "
          "field: 'resumeDigest', createdAt: Date.now() })); "
          "window.dispatchEvent(new StorageEvent('storage', { key: 'parlune_preparation_v1' })); return true;");
      // A browser raises no storage event in the page that made the change, which is why the
      // script above dispatches one itself. The banner alone is not enough here: the focus must
      // also have reached the field that the stored hand-back names.
      driver.wait_for(
          "document.querySelector('.preparation-banner') && "
          "document.activeElement?.getAttribute('data-preparation-field') === 'resumeDigest'");
      driver.screenshot(shot("settings-return-banner-" + locale + ".png"));
      driver.click(".preparation-banner button");
      // The banner's button has two effects, and both are awaited: the banner goes away and the
      // workspace page takes the place of the profile.
      driver.wait_for(
          "!document.querySelector('.preparation-banner') && "
          "document.querySelector('[data-guide-page=\"workspace\"]')");

      driver.click("[data-tab='profile']");
      // The name is checked by its value, because the form can be on screen before the saved
      // profile has filled it.
      driver.wait_for(
          "document.querySelector('.profile-hub-tabs button[aria-pressed=\"true\"]') && "
          "document.querySelector('[data-preparation-field=\"name\"]')?.value === 'Ana Putri'");
      driver.screenshot(shot("settings-profile-hub-" + locale + ".png"));

      // The second hub tab is chosen by position, so one selector serves both languages. Putting
      // another tab before it would send this click elsewhere.
      driver.click(".profile-hub-tabs button:nth-child(2)");
      driver.wait_for("document.querySelector('.script-list li button')");
      driver.click(".script-list li button");
      // The text comes from the content of the seeded script, so the wait ends only when the
      // editor holds that script. While the editor is missing, the optional chaining yields
      // undefined and the wait goes on.
      driver.wait_for("document.querySelector('.script-content')?.value.includes('Ana Putri')");
      driver.screenshot(shot("settings-scripts-" + locale + ".png"));

      driver.click("[data-tab='interviews']");
      driver.wait_for("document.querySelector('.agenda-list li button')");
      driver.click(".agenda-list li button");
      // This id is the one the seed gives both the script and the plan's introductionScriptId.
      // Seeing it selected shows that the link survived being saved and loaded. Change it in both
      // places together.
      driver.wait_for(
          "document.querySelector('.agenda-introduction select')?.value === '6f8a0c2e-4b6d-4f8a-9c1e-3a5c7e9b1d3f'");
      driver.evaluate(
          "document.querySelector('.agenda-introduction').scrollIntoView({ block: 'center' }); return true;");
      driver.screenshot(shot("settings-plan-introduction-" + locale + ".png"));

      driver.click(".agenda-introduction button");
      // The plan's button opens the script editor for an introduction with empty content, not the
      // seeded script. A missing editor gives undefined, which is not equal to '', so the wait
      // cannot pass too early.
      driver.wait_for(
          "document.querySelector('.script-introduction') && document.querySelector('.script-content')?.value === ''");
      driver.screenshot(shot("settings-scripts-introduction-" + locale + ".png"));
      // Nothing is left unsaved, so the reload and the quit need no answer.
      driver.click(".script-actions button:nth-child(3)");
      // The negation also holds when the indicator is not in the page at all, so both an empty
      // indicator and an absent one count as saved.
      driver.wait_for("!document.querySelector('.save-indicator')?.textContent");
      driver.click(".script-introduction button");
      driver.wait_for("document.querySelector('[data-guide-page=\"interviews\"]')");
    }
  });
  // Both expectations are checked even when the first fails, so a failed step and a bad exit code
  // show up together, the latter with the program's own error output.
  EXPECT_EQ(run.failure, "");
  EXPECT_EQ(run.code, 0) << run.errors;
}

}  // namespace
}  // namespace parlune::platform::linux_desktop
