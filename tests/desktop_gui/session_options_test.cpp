// The session options in the real program: a profile with two reference
// documents and a plan saved through the page's own bridge, then the profile's
// reference library and the audio section of the settings window, and the
// overlay's references picker and quick-settings session tab, opened with real
// clicks and photographed in both languages.
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "desktop_gui/page_driver.h"
#include "desktop_gui/set_up_user.h"
#include "lifecycle/entry.h"
#include "platform/linux/linux_desktop.h"
#include "support/process.h"
#include "support/temp_database.h"

namespace parlune::platform::linux_desktop {
namespace {

// The order of the calls follows the references: the profile comes first, since documents and plan
// carry its id, and the configuration comes last, since it names all three. The saved
// configuration is read and spread so that fields not listed here keep their values. Only the
// first document goes into knowledgeIds, which leaves one reference in use and one not.
constexpr const char* kOptionsSeed = R"(
  const bridge = window.__PARLUNE_BRIDGE__;
  const profile = { id: "7d1f6c2e-3b4a-4c5d-8e9f-0a1b2c3d4e5f", name: "Ana Putri", jobTitle: "Backend Engineer",
    resumeContent: "", resumeDigest: "Backend engineer, 6 years.", jobDescription: "", notes: "", customInstructions: "",
    notesLanguage: "English", answerLanguage: "English", codingLanguage: "Go", createdAt: 1766000000000, updatedAt: 1766000000000 };
  await bridge.invoke("profile_save", { profile });
  const documents = [
    { id: "0e1f2a3b-4c5d-4e6f-8a9b-0c1d2e3f4a5b", updatedAt: 0, profileId: profile.id, title: "Ledger service", kind: "project",
      content: "Rebuilt the ledger in Go: double-entry postings, idempotent writes, invoice errors halved." },
    { id: "1f2a3b4c-5d6e-4f7a-8b9c-0d1e2f3a4b5c", updatedAt: 0, profileId: profile.id, title: "Refund policy", kind: "sop",
      content: "Refunds within 14 days; escalate above 5 million rupiah." },
  ];
  for (const document of documents) await bridge.invoke("knowledge_save", { document });
  const plan = { id: "9e8d7c6b-5a4f-4e3d-8c2b-1a0f9e8d7c6b", sessionMode: "interview", profileId: profile.id, companyId: null,
    introductionScriptId: null, title: "Backend | Nusantara Pay", position: "Backend Engineer", vacancy: "", stage: "HR",
    format: "online", scheduledAt: 1767852000000, timeZone: "Asia/Jakarta", durationMinutes: 60, location: "", meetingUrl: "",
    interviewer: "", notes: "", questions: "", followUp: "", status: "scheduled", sourceLanguage: "English",
    answerLanguage: "English", translationLanguage: "Indonesian", translations: false, answerStyle: "natural",
    answerLength: "balanced", preparation: [], createdAt: 0, updatedAt: 0 };
  await bridge.invoke("interview_save", { plan });
  const config = await bridge.invoke("assistant_get", {});
  await bridge.invoke("assistant_save", { config: { ...config, mode: "interview", profileId: profile.id,
    interviewPlanId: plan.id, knowledgeIds: [documents[0].id] } });
  return true;)";

// Two drivers work on two windows of one program run. The settings window goes through both
// languages first and then asks for the overlay, which goes through both in its turn. The
// overlay's pickers show what the seed saved through the settings page, so the single seeding at
// the start serves the whole run.
TEST(SessionOptions, ReferencesAudioAndQuickSettingsInBothLanguages) {
  gtk_init(nullptr, nullptr);
  SetUpUserDesktop user;
  ASSERT_TRUE(user.seeded());
  LinuxDesktop& desktop = user.desktop();
  auto& windows = desktop.desktop().windows;
  PageDriver settings(windows, "settings");
  PageDriver overlay(windows, "overlay");
  const std::filesystem::path shots = std::filesystem::path(PARLUNE_SCREENSHOT_DIR) / "session-options";
  // Creates the subfolder before the first picture is written; a folder left by an earlier run is
  // no error.
  std::filesystem::create_directories(shots);
  const auto overlay_shot = [&](const std::string& name) { screenshot_overlay(shots / name); };

  // The waits check most of the run. The failure string is for findings that should be reported
  // without cutting the remaining steps short.
  const auto run = run_program_with(desktop, settings, [&](std::string& failure) {
    settings.wait_for("document.querySelector('.settings-shell') && document.fonts.status === 'loaded'");
    // The page was loaded before these records existed. The reload at the head of each pass gives
    // it a fresh start with them in place.
    settings.evaluate(kOptionsSeed);
    for (const std::string locale : {"en-US", "id-ID"}) {
      settings.reload("localStorage.setItem('mirtoai_locale', '" + locale + "');");
      settings.wait_for("document.documentElement.lang === '" + locale +
                        "' && document.querySelector('.settings-shell') && document.fonts.status === 'loaded'");
      settings.click("[data-tab='profile']");
      // A disabled button ignores clicks, so the wait asks for the second view's button in its
      // enabled state and not just for its presence.
      settings.wait_for("document.querySelector('.profile-views button:nth-child(2):not(:disabled)')");
      settings.click(".profile-views button:nth-child(2)");
      // Two is the number of documents in the seed. Adding one there means changing this count and
      // the overlay's count of choices below.
      settings.wait_for("document.querySelectorAll('.reference-entry').length === 2");
      settings.click(".reference-entry");
      settings.wait_for("document.querySelector('.reference-editor textarea')?.value !== ''");
      // The entry is looked up by its title, so the order of the list does not matter. Its whole
      // text is returned because the mark for a reference in use is a word inside the entry.
      const auto used = settings
                            .evaluate(
                                "return [...document.querySelectorAll('.reference-entry')].find((e) => "
                                "e.textContent.includes('Ledger service')).textContent;")
                            .get<std::string>();
      // The mark is translated, so the word looked for depends on the locale: "dipakai" in
      // Indonesian, "active" in English. A missing mark is added to the failure text, and the run
      // goes on to take its pictures before the test fails at the end.
      if (used.find(locale == "id-ID" ? "dipakai" : "active") == std::string::npos)
        failure += "the session reference is not marked: " + used + "\n";
      settings.screenshot(shots / ("settings-references-" + locale + ".png"));
      settings.click(".settings-tools button");
      // The audio tab belongs to the section that the previous click opens, so it has to appear
      // before it can be clicked.
      settings.wait_for("document.getElementById('settings-tab-audio')");
      settings.click("#settings-tab-audio");
      settings.wait_for(
          "document.querySelector('[data-guide=\"audio-devices\"]') && "
          "document.querySelector('[data-guide=\"transcription\"]')");
      settings.screenshot(shots / ("settings-audio-" + locale + ".png"));
      settings.click("[data-tab='workspace']");
      // The child combinator counts only the launcher's own folding blocks, not any nested inside
      // them. The clicks below pick the first and second by position.
      settings.wait_for("document.querySelectorAll('.launcher > details').length === 3");
      settings.click(".launcher > details:nth-of-type(1) > summary");
      // The company name is part of the seeded plan's title. It shows in the picker because the
      // saved configuration names that plan, with no choice made by hand.
      settings.wait_for(
          "document.querySelector('.plan-picker [role=combobox]')?.textContent.includes('Nusantara Pay')");
      settings.click(".launcher > details:nth-of-type(2) > summary");
      settings.wait_for("document.querySelector('.launcher .answer-behaviour')");
      settings.screenshot(shots / ("settings-start-" + locale + ".png"));
    }
    // The overlay stays on top once shown, so its steps come after the settings window's.
    settings.evaluate("await window.__PARLUNE_BRIDGE__.invoke('show_overlay', {}); return true;");
    // Each pass stores its own locale, because the settings loop has ended on id-ID and the
    // overlay's first pictures have to be in English.
    for (const std::string locale : {"en-US", "id-ID"}) {
      overlay.reload("localStorage.setItem('mirtoai_locale', '" + locale + "');");
      overlay.wait_for("document.documentElement.lang === '" + locale +
                       "' && document.querySelector('.overlay-surface') && document.fonts.status === 'loaded'");
      overlay.click("[data-picker='references']");
      // Both of the profile's documents are offered here, including the one that the configuration
      // does not name.
      overlay.wait_for("document.querySelectorAll('.reference-choice input').length === 2");
      overlay_shot("overlay-references-" + locale + ".png");
      // The same button closes the picker. The wait for the choices to go keeps the picker from
      // still being open when the quick settings are clicked.
      overlay.click("[data-picker='references']");
      overlay.wait_for("!document.querySelector('.reference-choice')");
      overlay.click("[data-quick-settings]");
      overlay.wait_for("document.querySelector('.quick-settings-tabs')");
      overlay.click(".quick-settings-tabs button:nth-child(2)");
      overlay.wait_for("document.querySelector('.quick-settings-body details summary')");
      // The plan's summary lies below the tab's fold until the body scrolls.
      const std::string to_bottom =
          "const body = document.querySelector('.quick-settings-body'); body.scrollTop = body.scrollHeight; return "
          "true;";
      overlay.evaluate(to_bottom);
      // A body that fits without scrolling would stay at 0, so this wait also depends on the tab
      // being taller than its view.
      overlay.wait_for("document.querySelector('.quick-settings-body').scrollTop > 0");
      overlay.click(".quick-settings-body details summary");
      overlay.wait_for("document.querySelector('.quick-settings-body details').open");
      // Opening the details makes the body taller, so the place scrolled to before is no longer
      // its end. The second scroll brings the unfolded plan picker into the picture.
      overlay.evaluate(to_bottom);
      overlay.wait_for("document.querySelector('.plan-picker [role=combobox]')?.textContent.includes('Nusantara Pay')");
      overlay_shot("overlay-session-options-" + locale + ".png");
      // The button works as a toggle. The panel is closed and seen to be gone, so a pass does not
      // end with it open.
      overlay.click("[data-quick-settings]");
      overlay.wait_for("!document.querySelector('.quick-settings')");
    }
  });
  EXPECT_EQ(run.failure, "");
  EXPECT_EQ(run.code, 0) << run.errors;
}

}  // namespace
}  // namespace parlune::platform::linux_desktop
