// The profile and Agenda tabs in the real program: a profile, a company and a
// plan saved through the page's own bridge, then each tab opened with a real
// click and photographed in both languages.
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "desktop_gui/page_driver.h"
#include "desktop_gui/set_up_user.h"
#include "lifecycle/entry.h"
#include "platform/linux/linux_desktop.h"
#include "support/temp_database.h"

namespace parlune::platform::linux_desktop {
namespace {

// The order matters: the plan refers to the profile and the company by id, so both are saved
// first. The assistant's config is read and spread before profileId is replaced, which keeps its
// other settings. In the raw string \n stays two characters until JavaScript reads it as a line
// break. scheduledAt is in milliseconds and falls at 06:00 UTC, which is 13:00 in Asia/Jakarta.
constexpr const char* kAgendaSeed = R"(
  const bridge = window.__PARLUNE_BRIDGE__;
  const profile = { id: "7d1f6c2e-3b4a-4c5d-8e9f-0a1b2c3d4e5f", name: "Ana Putri", jobTitle: "Backend Engineer",
    resumeContent: "", resumeDigest: "Backend engineer, 6 years.\n- Acme, 2019 - 2025: rebuilt billing in Go; invoice errors halved.\n- Skills: Go, PostgreSQL, Kafka.",
    jobDescription: "Payments platform team; Go and distributed systems.", notes: "Led the move to event sourcing.",
    customInstructions: "Be concise.", notesLanguage: "English", answerLanguage: "English", codingLanguage: "Go",
    createdAt: 1766000000000, updatedAt: 1766000000000 };
  await bridge.invoke("profile_save", { profile });
  const config = await bridge.invoke("assistant_get", {});
  await bridge.invoke("assistant_save", { config: { ...config, profileId: profile.id } });
  const company = { id: "5b0c9a8e-1d2f-4a3b-9c8d-7e6f5a4b3c2d", name: "Nusantara Pay", location: "Jakarta",
    website: "https://nusantarapay.example", industry: "Payments", about: "", products: "", researchNotes: "",
    sourceUrls: [], researchedOn: "", createdAt: 0, updatedAt: 0 };
  await bridge.invoke("company_save", { company });
  const plan = { id: "9e8d7c6b-5a4f-4e3d-8c2b-1a0f9e8d7c6b", sessionMode: "interview", profileId: profile.id,
    companyId: company.id, introductionScriptId: null, title: "Interview | Backend | Nusantara Pay",
    position: "Backend Engineer", vacancy: "Own the ledger service; Go, PostgreSQL, Kafka.", stage: "User / hiring manager",
    format: "online", scheduledAt: 1767852000000, timeZone: "Asia/Jakarta", durationMinutes: 60, location: "",
    meetingUrl: "https://meet.example/abc", interviewer: "Rina, engineering manager", notes: "", questions: "",
    followUp: "", status: "scheduled", sourceLanguage: "English", answerLanguage: "English",
    translationLanguage: "Indonesian", translations: false, answerStyle: "natural", answerLength: "balanced",
    preparation: ["profile"], createdAt: 0, updatedAt: 0 };
  await bridge.invoke("interview_save", { plan });
  return true;)";

// One seed serves both passes, and the loop only reads what it saved. Each pass reloads the page,
// then visits the profile tab and the Agenda tab in turn.
TEST(ProfileAndAgenda, BothTabsShowSavedDataInBothLanguages) {
  gtk_init(nullptr, nullptr);
  SetUpUserDesktop user;
  ASSERT_TRUE(user.seeded());
  LinuxDesktop& desktop = user.desktop();
  PageDriver driver(desktop.desktop().windows, "settings");
  const auto shot = [](const std::string& name) { return std::filesystem::path(PARLUNE_SCREENSHOT_DIR) / name; };

  const auto run = run_program_with(desktop, driver, [&](std::string&) {
    driver.wait_for("document.querySelector('.settings-shell') && document.fonts.status === 'loaded'");
    driver.evaluate(kAgendaSeed);
    for (const char* locale : {"en-US", "id-ID"}) {
      // The reload comes after the seed, so the page starts with the saved data already there. In
      // the second pass the wait on lang cannot be met by the old page, which still says en-US.
      driver.reload(std::string("localStorage.setItem('mirtoai_locale', '") + locale + "');");
      driver.wait_for(std::string("document.documentElement.lang === '") + locale +
                      "' && document.querySelector('.settings-shell') && document.fonts.status === 'loaded'");
      driver.click("[data-tab='profile']");
      // The name appears only if the seeded profile is loaded into the form. A missing field gives
      // undefined and the wait goes on, but the budget element is read without that guard, so it
      // must exist once the name matches.
      driver.wait_for(
          "document.querySelector('[data-preparation-field=\"name\"]')?.value === 'Ana Putri' && "
          "document.querySelector('.profile-budget').textContent.includes('/')");
      driver.screenshot(shot(std::string("settings-profile-") + locale + ".png"));
      driver.click("[data-tab='interviews']");
      driver.wait_for("document.querySelector('.agenda-list li button')");
      // The seed saves a single plan, so the first button in the list opens it. The position field
      // is then the sign that the plan's details have been filled in, which the picture needs.
      driver.click(".agenda-list li button");
      driver.wait_for("document.querySelector('[data-preparation-field=\"position\"]')?.value === 'Backend Engineer'");
      driver.screenshot(shot(std::string("settings-interviews-") + locale + ".png"));
    }
  });
  // An empty failure text means that the steps reported nothing; the exit code is checked
  // separately, with the program's errors shown if it is not 0.
  EXPECT_EQ(run.failure, "");
  EXPECT_EQ(run.code, 0) << run.errors;
}

}  // namespace
}  // namespace parlune::platform::linux_desktop
