// The screens whose words and ways were mended, in the real program on the
// Linux desktop, in both languages: the plan's language picker, company
// research and the update check offline, a refused shortcut and the practice
// window's title; a screenshot of each.
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "desktop_gui/page_driver.h"
#include "desktop_gui/set_up_user.h"
#include "platform/linux/linux_desktop.h"
#include "platform/linux/secret_service_store.h"
#include "secrets/api_keys.h"
#include "support/process.h"
#include "support/temp_database.h"

namespace parlune::platform::linux_desktop {
namespace {

// Runs as the body of an async script in the settings page and stores its records through the
// program's own commands. The profile and the company are saved before the plan, which refers to
// both by id. The assistant's configuration is read first and spread into the new one, so only
// profileId changes.
constexpr const char* kSeededPlan = R"(
  const bridge = window.__PARLUNE_BRIDGE__;
  const profile = { id: "7d1f6c2e-3b4a-4c5d-8e9f-0a1b2c3d4e5f", name: "Ana Putri", jobTitle: "Backend Engineer",
    resumeContent: "", resumeDigest: "Built Go services at Acme.", jobDescription: "", notes: "", customInstructions: "",
    notesLanguage: "English", answerLanguage: "English", codingLanguage: "Go", createdAt: 1766000000000,
    updatedAt: 1766000000000 };
  await bridge.invoke("profile_save", { profile });
  const config = await bridge.invoke("assistant_get", {});
  await bridge.invoke("assistant_save", { config: { ...config, profileId: profile.id } });
  const company = { id: "5b0c9a8e-1d2f-4a3b-9c8d-7e6f5a4b3c2d", name: "Nusantara Pay", location: "Jakarta",
    website: "https://nusantarapay.example", industry: "Payments", about: "", products: "", researchNotes: "",
    sourceUrls: [], researchedOn: "", createdAt: 0, updatedAt: 0 };
  await bridge.invoke("company_save", { company });
  const plan = { id: "9e8d7c6b-5a4f-4e3d-8c2b-1a0f9e8d7c6b", sessionMode: "interview", profileId: profile.id,
    companyId: company.id, introductionScriptId: null, title: "Interview | Backend | Nusantara Pay",
    position: "Backend Engineer", vacancy: "Strong Go experience required.", stage: "HR", format: "online",
    scheduledAt: null, timeZone: "Asia/Jakarta", durationMinutes: 60, location: "", meetingUrl: "", interviewer: "",
    notes: "", questions: "", followUp: "", status: "draft", sourceLanguage: "English", answerLanguage: "English",
    translationLanguage: "Indonesian", translations: false, answerStyle: "natural", answerLength: "balanced",
    preparation: [], createdAt: 0, updatedAt: 0 };
  await bridge.invoke("interview_save", { plan });
  return true;)";

// Clicks, in the page's own script, the first button whose text is one of the two.
std::string press_either(const std::string& english, const std::string& indonesian) {
  // Dumping to JSON gives quoted and escaped JavaScript literals, so the words can be pasted into
  // the script as they are. The match is on the whole trimmed text: "Plan" would not find a button
  // that reads "Planned". When no button fits, the script throws an error that names the English
  // word.
  const auto words = nlohmann::json::array({english, indonesian}).dump();
  return "const b = [...document.querySelectorAll('button, summary')].find((e) => " + words +
         ".includes(e.textContent.trim())); if (!b) throw new Error('no ' + " + nlohmann::json(english).dump() +
         "); b.click(); return true;";
}

// What the screens must say in one language. Each text is compared with the page or a window
// title, so a change of wording in the program has to be repeated here. The english_name field is
// how that language names English: "English" in the first row, "Inggris" in the second.
struct Words {
  const char* locale;
  const char* plans;
  const char* companies;
  const char* search_placeholder;
  const char* english_name;
  const char* research_offline;
  const char* update_offline;
  const char* held_by;
  const char* practice_title;
};

// The rows are filled by position, so their order must follow the fields of the struct. The test
// makes one full pass over the screens for each row.
const Words kWords[] = {
    {"en-US", "Planned", "Company", "Search languages…", "English", "The research connection failed or timed out.",
     "Could not check for updates. Try again when you are connected to the internet.",
     "Ctrl+Alt+H is already used by \"Show / hide overlay\".", "Parlune | Interview practice"},
    {"id-ID", "Rencana", "Perusahaan", "Cari bahasa…", "Inggris", "Koneksi riset gagal atau melewati batas waktu.",
     "Tidak dapat memeriksa pembaruan. Coba lagi saat terhubung ke internet.",
     "Ctrl+Alt+H sudah dipakai untuk \"Tampilkan / sembunyikan overlay\".", "Parlune | Latihan wawancara"},
};

// Seeds a user, starts the real program and walks through the same screens once per language.
// Wrong texts found by direct comparison are added to the failure string and the walk goes on, so
// one run can report several of them, each led by its locale.
TEST(LanguageScreens, TheMendedScreensSpeakThePagesLanguage) {
  gtk_init(nullptr, nullptr);
  test::TempFolder home;
  setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  // Nothing answers on either address: research and the update check are offline.
  setenv("PARLUNE_TEST_OPENAI_ORIGIN", "http://127.0.0.1:9", 1);
  setenv("PARLUNE_TEST_UPDATE_ORIGIN", "https://127.0.0.1:9", 1);
  ASSERT_TRUE(SecretServiceStore().write(secrets::kServiceName,
                                         secrets::credential_user_name(secrets::ProviderId::openAi), "sk-desktop"));
  const auto data_folder = home.path() / "com.mirtoai.desktop";
  ASSERT_TRUE(seed_set_up_user(data_folder));
  LinuxDesktop desktop(data_folder);
  PageDriver driver(desktop.desktop().windows, "settings");
  const auto shot = [](const std::string& name) { return std::filesystem::path(PARLUNE_SCREENSHOT_DIR) / name; };
  // Builds a condition on the text the page renders. The JSON dump escapes the quotation marks
  // inside a message, such as those around the overlay action's name in held_by, which would
  // otherwise end the JavaScript string early.
  const auto body_has = [](const std::string& text) {
    return "document.body.innerText.includes(" + nlohmann::json(text).dump() + ")";
  };

  const auto run = run_program_with(desktop, driver, [&](std::string& failure) {
    driver.wait_for("document.querySelector('.settings-shell') && document.fonts.status === 'loaded'");
    // Done once, before the loop: the records are saved by the program and not held by the page,
    // so they are still there after each reload.
    driver.evaluate(kSeededPlan);
    for (const auto& words : kWords) {
      const std::string locale = words.locale;
      // The locale is put in the page's local storage as part of the reload. The wait for the
      // shell and the fonts is then repeated, because the page starts afresh.
      driver.reload("localStorage.setItem('mirtoai_locale', '" + locale + "');");
      driver.wait_for("document.querySelector('.settings-shell') && document.fonts.status === 'loaded'");

      // The plan's source language: its display name, and a language search with the focus.
      driver.click("[data-tab='interviews']");
      driver.wait_for("document.querySelector('.agenda-list li button')");
      driver.click(".agenda-list li button");
      driver.wait_for("document.querySelector('.agenda-form')");
      driver.evaluate(press_either("Preparation", "Persiapan"));
      driver.wait_for("document.querySelector('.agenda-form details summary')");
      driver.evaluate(press_either("Language and answer style", "Bahasa dan gaya jawaban"));
      // The selector asks for an open details element, so the trigger is found only after the
      // click above has unfolded the section.
      driver.wait_for("document.querySelector('.agenda-form details[open] .select-trigger')");
      const auto shown =
          driver.evaluate("return document.querySelector('.agenda-form details[open] .select-trigger').textContent;");
      // The comparison is exact, with no trimming: in the id-ID pass "English" would be reported
      // as a failure, because "Inggris" is expected.
      if (shown != words.english_name) failure += locale + ": the picker shows " + shown.dump() + "\n";
      driver.click(".agenda-form details[open] .select-trigger");
      // Both parts must hold for the same element: the search box has the focus, and its
      // placeholder is in the page's language.
      driver.wait_for(
          "document.activeElement?.classList.contains('select-search') && "
          "document.activeElement.placeholder === " +
          nlohmann::json(words.search_placeholder).dump());
      driver.screenshot(shot("plan-language-picker-" + locale + ".png"));
      // The key event starts at the focused search box and bubbles, so a handler on an element
      // around it sees it as well.
      driver.evaluate(
          "document.activeElement.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape', bubbles: true})); return "
          "true;");

      // Company research offline.
      driver.evaluate(press_either(words.companies, words.companies));
      driver.wait_for("document.querySelector('.agenda-list li button')?.textContent.includes('Nusantara Pay')");
      driver.click(".agenda-list li button");
      // The button may be disabled at first, so the click waits until it can be pressed.
      driver.wait_for("document.querySelector('.company-research-bar button.primary:not([disabled])')");
      driver.click(".company-research-bar button.primary");
      driver.wait_for(body_has(words.research_offline));
      driver.screenshot(shot("company-research-offline-" + locale + ".png"));
      driver.evaluate(press_either(words.plans, words.plans));

      // The update check offline, from the app's menu.
      driver.click("button[aria-haspopup='menu'].icon-button");
      driver.wait_for("document.querySelector('.popover-menu button')");
      driver.click(".popover-menu button");
      driver.wait_for(body_has(words.update_offline));
      driver.screenshot(shot("update-offline-" + locale + ".png"));
      driver.evaluate(
          "document.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape', bubbles: true})); return true;");

      // A combination another action holds: the refusal, and the stored one back in the field.
      driver.click(".settings-tools button:first-child");
      driver.click("#settings-tab-hotkeys");
      // The refusal needs two actions, the one being edited and the one that already holds the
      // combination, so more than one row must be there.
      driver.wait_for("document.querySelectorAll('.hotkey-row input').length > 1");
      driver.click(".hotkey-row input");
      // These are real key presses sent to the focused window. Ctrl+A selects the old value, so
      // the typed text replaces it. The combination is typed letter by letter as text and is not
      // pressed as a shortcut.
      test::run_program({"xdotool", "key", "ctrl+a", "type", "Ctrl+Alt+H"});
      // Return needs its own run, because xdotool's type command takes the arguments after it as
      // text to type.
      test::run_program({"xdotool", "key", "Return"});
      driver.wait_for(body_has(words.held_by));
      // Read only after the refusal is on screen, when the field should be showing the stored
      // combination again.
      const auto field = driver.evaluate("return document.querySelector('.hotkey-row input').value;");
      if (field == "Ctrl+Alt+H") failure += locale + ": the refused combination stayed in the field\n";
      driver.screenshot(shot("shortcut-refused-" + locale + ".png"));

      // The practice window's title bar.
      driver.evaluate("await window.__PARLUNE_BRIDGE__.invoke('show_practice', {}); return true;");
      // The title must match in full, and an empty list means that no such window appeared within
      // the limit.
      if (test::wait_for_visible_windows(words.practice_title, test::TitleMatch::Whole, test::kProgramLimit).empty()) {
        failure += locale + ": no practice window titled " + words.practice_title + "\n";
      }
      // The window is destroyed so that the next locale opens its own practice window. The work
      // goes through on_ui because GTK windows belong to the thread that runs the main loop.
      driver.on_ui([&desktop] {
        if (auto practice = desktop.desktop().windows.window("practice")) (void)practice->destroy();
      });
      // This condition holds at once; it asks nothing of the page and only makes one more trip
      // through the driver after the window's removal.
      driver.wait_for("true");
    }
  });
  // The environment belongs to the whole process, so the variables are taken back before the
  // results are checked and do not reach a later test.
  unsetenv("PARLUNE_TEST_UPDATE_ORIGIN");
  unsetenv("PARLUNE_TEST_OPENAI_ORIGIN");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(run.failure, "");
  EXPECT_EQ(run.code, 0) << run.errors;
}

}  // namespace
}  // namespace parlune::platform::linux_desktop
