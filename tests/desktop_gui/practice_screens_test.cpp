// The practice window's history and review in the real program, opened from a
// plan with two saved runs, in both languages; a screenshot of each.
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "desktop_gui/page_driver.h"
#include "desktop_gui/set_up_user.h"

namespace parlune::platform::linux_desktop {
namespace {

// Saves the profile before the plan, because the plan carries profile.id, and asks for the
// practice window last, by the plan's id. The profile and plan ids are repeated as literals in
// kRunSeed, so a change to either must be made in both seeds or the saved runs no longer belong to
// this plan.
constexpr const char* kPlanSeed = R"(
  const bridge = window.__PARLUNE_BRIDGE__;
  const profile = { id: "7d1f6c2e-3b4a-4c5d-8e9f-0a1b2c3d4e5f", name: "Ana Putri", jobTitle: "Backend Engineer",
    resumeContent: "", resumeDigest: "Built Go services at Acme.", jobDescription: "", notes: "", customInstructions: "",
    notesLanguage: "English", answerLanguage: "English", codingLanguage: "Go", createdAt: 1766000000000, updatedAt: 1766000000000 };
  await bridge.invoke("profile_save", { profile });
  const plan = { id: "9e8d7c6b-5a4f-4e3d-8c2b-1a0f9e8d7c6b", sessionMode: "interview", profileId: profile.id,
    companyId: null, introductionScriptId: null, title: "Interview | Backend", position: "Backend Engineer",
    vacancy: "Strong Go experience required.", stage: "HR", format: "online", scheduledAt: null, timeZone: "Asia/Jakarta",
    durationMinutes: 60, location: "", meetingUrl: "", interviewer: "", notes: "", questions: "", followUp: "",
    status: "draft", sourceLanguage: "English", answerLanguage: "English", translationLanguage: "Indonesian",
    translations: false, answerStyle: "natural", answerLength: "balanced", preparation: [], createdAt: 0, updatedAt: 0 };
  await bridge.invoke("interview_save", { plan });
  await bridge.invoke("show_practice", { planId: plan.id });
  return true;)";

// Two runs of the profile, the newer one on the plan with its topics, a retried
// answer and feedback of each kind.
constexpr const char* kRunSeed = R"(
  const bridge = window.__PARLUNE_BRIDGE__;
  const profileId = "7d1f6c2e-3b4a-4c5d-8e9f-0a1b2c3d4e5f";
  const analysis = { analysisId: "ce5d4990-81ef-497b-9760-046c02aaa6e5", fingerprint: "d".repeat(64),
    requirementIds: ["r1", "r2"], topics: ["Go services", "PostgreSQL tuning"] };
  const onPlan = { id: "0f8fad5b-d9cb-469f-a165-70867728950e", startedAt: 1766900000000,
    setup: { language: "en", focus: "general", position: "Backend Engineer", company: "Acme", profileId,
      planId: "9e8d7c6b-5a4f-4e3d-8c2b-1a0f9e8d7c6b", analysis },
    turns: [
      { question: "Tell me about your Go work.", answer: "I built Go services at Acme for three years, mostly billing.",
        delivery: { durationMs: 12000, speakingMs: 10000, longPauses: 1 } },
      { question: "How do you tune PostgreSQL?", answer: "I read the query plans and add the missing indexes.",
        delivery: { durationMs: 9000, speakingMs: 8000, longPauses: 0 } },
      { question: "Why Acme?", answer: "Your billing platform.", delivery: { durationMs: 0, speakingMs: 0, longPauses: 0 } } ],
    previous: [{ turn: 1, answer: "I add indexes." }],
    feedback: { items: [
      { verdict: "answersQuestion", strength: "A concrete scope.", improvement: "Name one result with a number.", evidence: "billing" },
      { verdict: "partial", strength: "", improvement: "Say how you check that an index helped.", evidence: null },
      { verdict: null, strength: "", improvement: "Tie the reason to the role.", evidence: null } ] } };
  const general = { id: "3f2a1b0c-9d8e-4f7a-8b6c-5d4e3f2a1b0c", startedAt: 1766000000000,
    setup: { language: "en", focus: "general", position: "", company: "", profileId, planId: null, analysis: null },
    turns: [{ question: "Tell me about yourself.", answer: "I am a backend engineer.", delivery: null }], previous: [], feedback: null };
  await bridge.invoke("practice_save_run", { run: general });
  await bridge.invoke("practice_save_run", { run: onPlan });
  return true;)";

// Clicks, in the page's own script, the first control whose text or label is exactly `text`.
std::string click_text(const std::string& text) {
  // dump() turns the text into a quoted, escaped JavaScript literal: Open becomes "Open" with its
  // quotes, ready for both the comparison and the error message. find() takes the first match in
  // document order, so a label that several rows share clicks the topmost one. A missing control
  // throws in the page instead of passing silently.
  const auto wanted = nlohmann::json(text).dump();
  return "const b = [...document.querySelectorAll('button, summary, label')].find((e) => e.textContent.trim() === " +
         wanted + "); if (!b) throw new Error('no ' + " + wanted + "); b.click(); return true;";
}

// Two pages take part: the settings page seeds the plan and opens the practice window, and
// everything after that runs in the practice page. The runs are saved once, before the loop, so
// both languages work on the same two and no step may delete one.
TEST(PracticeScreens, TheHistoryAndTheReviewInBothLanguages) {
  gtk_init(nullptr, nullptr);
  SetUpUserDesktop user;
  ASSERT_TRUE(user.seeded());
  LinuxDesktop& desktop = user.desktop();
  PageDriver settings(desktop.desktop().windows, "settings");
  PageDriver practice(desktop.desktop().windows, "practice");
  const auto shot = [](const std::string& name) { return std::filesystem::path(PARLUNE_SCREENSHOT_DIR) / name; };
  // Button and label texts for one language. click_text compares whole strings, so each must equal
  // the page's wording exactly, and a reworded translation has to be changed here too.
  struct Texts {
    const char* locale;
    const char* history;
    const char* plan_only;
    const char* compare;
    const char* open;
  };

  const auto run = run_program_with(desktop, settings, [&](std::string&) {
    settings.wait_for("document.querySelector('.settings-shell') && document.fonts.status === 'loaded'");
    settings.evaluate(kPlanSeed);
    // The practice page can be waited for only after kPlanSeed has called show_practice. The run
    // seed then goes through this page's own bridge.
    practice.wait_for("document.querySelector('.practice-setup') && document.fonts.status === 'loaded'");
    practice.evaluate(kRunSeed);
    for (const Texts& t : {Texts{"en-US", "Practice history", "This plan only", "Compare two sessions", "Open"},
                           Texts{"id-ID", "Riwayat latihan", "Rencana ini saja", "Bandingkan dua sesi", "Buka"}}) {
      // Reloading also drops what the previous pass left open, such as the review, so each
      // language starts from the setup screen.
      practice.reload(std::string("localStorage.setItem('mirtoai_locale', '") + t.locale + "');");
      // Finding the button by its translated text also proves that the new locale took effect. It
      // must be enabled as well, since click() on a disabled button does nothing.
      practice.wait_for(std::string("[...document.querySelectorAll('button')].some((b) => b.textContent === '") +
                        t.history + "' && !b.disabled) && document.fonts.status === 'loaded'");
      practice.evaluate(click_text(t.history));
      // The list opens limited to the plan: of the two seeded runs only onPlan has its planId,
      // while general has null, so one row is expected.
      practice.wait_for("document.querySelectorAll('.practice-history-list li').length === 1");
      // This click switches the limit off, and the count goes from 1 to 2 as the general run joins
      // the list.
      practice.evaluate(click_text(t.plan_only));
      practice.wait_for("document.querySelectorAll('.practice-history-list li').length === 2");
      // click() toggles each box and fires its events, which assigning checked would not do. It
      // relies on both boxes starting out unticked; a ticked one would be cleared and the
      // comparison would lack a run.
      practice.evaluate(
          "document.querySelectorAll('.practice-history-list input[type=checkbox]').forEach((box) => box.click()); "
          "return true;");
      practice.evaluate(click_text(t.compare));
      practice.wait_for("document.querySelectorAll('.practice-compare section').length === 2");
      practice.evaluate(
          "document.querySelectorAll('.practice-compare details').forEach((d) => (d.open = true)); return true;");
      // Asks for the confirmation on the second row and leaves it unanswered, so it appears in the
      // picture while both runs stay saved for the next language.
      practice.evaluate(
          "document.querySelector('.practice-history-list li:nth-child(2) span button:last-child').click(); return "
          "true;");
      practice.wait_for("document.querySelector('.practice-confirm')");
      practice.screenshot(shot(std::string("desktop-practice-history-") + t.locale + ".png"));

      // Both rows have this button and the first one is taken. The three turns awaited next exist
      // only in onPlan, as general has one, so the newer run has to be listed first.
      practice.evaluate(click_text(t.open));
      // No seeded verdict is called legacy: the items hold answersQuestion, partial and null. The
      // page has to come up with that value itself, and the null item is the one without a verdict
      // of its own.
      practice.wait_for(
          "document.querySelectorAll('.practice-review-turn').length === 3 && "
          "document.querySelector('[data-verdict=\"legacy\"]')");
      practice.evaluate(
          "document.querySelectorAll('.practice-review details').forEach((d) => (d.open = true)); return true;");
      practice.wait_for("document.querySelector('.practice-previous[open]')");
      practice.screenshot(shot(std::string("desktop-practice-review-") + t.locale + ".png"));
    }
  });
  // Both checks are EXPECT, so a failed step does not hide a bad exit code, and the program's
  // error output is printed only when the code is not 0.
  EXPECT_EQ(run.failure, "");
  EXPECT_EQ(run.code, 0) << run.errors;
}

}  // namespace
}  // namespace parlune::platform::linux_desktop
