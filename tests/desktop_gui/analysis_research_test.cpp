// The plan's job analysis and the company's web research finished in the real
// program, the OpenAI key in gnome-keyring and the loopback fake answering for
// OpenAI; a screenshot of each, and the hand-off prompt copied by a real click
// read back from the X clipboard with xclip.
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "desktop_gui/page_driver.h"
#include "desktop_gui/set_up_user.h"
#include "lifecycle/entry.h"
#include "platform/linux/linux_desktop.h"
#include "platform/linux/secret_service_store.h"
#include "secrets/api_keys.h"
#include "support/fake_ai_server.h"
#include "support/process.h"
#include "support/temp_database.h"

namespace parlune::platform::linux_desktop {
namespace {

// Plays one user's session against canned replies, then checks the requests that went out and the
// text that reached the clipboard. The seed script saves a profile, a company and a plan through
// the page's bridge, joined by their ids. The analysis reply quotes the seeded texts word for word
// and the research reply names the seeded company, so seed and replies have to change together.
// The replies are registered in the order the script triggers them, and the expectations run after
// the program has ended. In this raw string \n reaches JavaScript as an escape, which makes the
// blank lines between paragraphs.
constexpr const char* kPlanSeed = R"(
  const bridge = window.__PARLUNE_BRIDGE__;
  const profile = { id: "7d1f6c2e-3b4a-4c5d-8e9f-0a1b2c3d4e5f", name: "Ana Putri", jobTitle: "Backend Engineer",
    resumeContent: "", resumeDigest: "Built Go services at Acme.\n\nTuned PostgreSQL queries for billing.",
    jobDescription: "", notes: "", customInstructions: "", notesLanguage: "English", answerLanguage: "English",
    codingLanguage: "Go", createdAt: 1766000000000, updatedAt: 1766000000000 };
  await bridge.invoke("profile_save", { profile });
  const config = await bridge.invoke("assistant_get", {});
  await bridge.invoke("assistant_save", { config: { ...config, profileId: profile.id } });
  const company = { id: "5b0c9a8e-1d2f-4a3b-9c8d-7e6f5a4b3c2d", name: "Nusantara Pay", location: "Jakarta",
    website: "https://nusantarapay.example", industry: "Payments", about: "", products: "", researchNotes: "",
    sourceUrls: [], researchedOn: "", createdAt: 0, updatedAt: 0 };
  await bridge.invoke("company_save", { company });
  const plan = { id: "9e8d7c6b-5a4f-4e3d-8c2b-1a0f9e8d7c6b", sessionMode: "interview", profileId: profile.id,
    companyId: company.id, introductionScriptId: null, title: "Interview | Backend | Nusantara Pay",
    position: "Backend Engineer", vacancy: "Strong Go experience required.\n\nPostgreSQL tuning is a plus.",
    stage: "HR", format: "online", scheduledAt: null, timeZone: "Asia/Jakarta", durationMinutes: 60, location: "",
    meetingUrl: "", interviewer: "", notes: "", questions: "", followUp: "", status: "draft",
    sourceLanguage: "English", answerLanguage: "English", translationLanguage: "Indonesian", translations: false,
    answerStyle: "natural", answerLength: "balanced", preparation: [], createdAt: 0, updatedAt: 0 };
  await bridge.invoke("interview_save", { plan });
  return true;)";

// Clicks, in the page's own script, the first button whose text is exactly `text`.
std::string click_text(const std::string& text) {
  // Builds a script and clicks nothing until it is evaluated. Dumping the text through
  // nlohmann::json turns it into a quoted literal, so quotes or backslashes in a label cannot
  // break the script. It does not wait: a label that is not on the page yet makes the script throw
  // with that label in the message.
  return "const b = [...document.querySelectorAll('button, summary')].find((e) => e.textContent.trim() === " +
         nlohmann::json(text).dump() + "); if (!b) throw new Error('no ' + " + nlohmann::json(text).dump() +
         "); b.click(); return true;";
}

// Paragraph ids count from zero within the seeded text: v0 and v1 are the two paragraphs of the
// vacancy, p0 and p1 those of the résumé digest. Each quote is an exact part of its paragraph, for
// example "Tuned PostgreSQL queries" in p1, "Tuned PostgreSQL queries for billing."
nlohmann::json analysis_reply() {
  const auto evidence = [](const char* paragraph, const char* quote) {
    return nlohmann::json{{"paragraphId", paragraph}, {"quote", quote}};
  };
  // Vacancy evidence is one object while profile evidence is a list, which is why the callers wrap
  // the latter in json::array even for a single entry. Both requirements carry the same id "x", so
  // nothing here can tell them apart by id.
  const auto requirement = [&](const char* text, const char* status, nlohmann::json vacancy, nlohmann::json profile) {
    return nlohmann::json{{"id", "x"},
                          {"requirement", text},
                          {"status", status},
                          {"explanation", "Named in the profile."},
                          {"question", ""},
                          {"vacancyEvidence", vacancy},
                          {"profileEvidence", profile}};
  };
  // Two requirements with different statuses, one supported and one to clarify; the script later
  // waits for exactly two rows.
  return {{"scopeNote", "Core skills only."},
          {"requirements",
           {requirement("Go services", "supported", evidence("v0", "Strong Go experience"),
                        nlohmann::json::array({evidence("p0", "Built Go services")})),
            requirement("PostgreSQL tuning", "clarify", evidence("v1", "PostgreSQL tuning"),
                        nlohmann::json::array({evidence("p1", "Tuned PostgreSQL queries")}))}}};
}

// The citation's range marks the cited part of the text: characters 0 up to but not including 13
// are "Nusantara Pay", nine letters, a space and three letters. Changing the start of the sentence
// means recounting end_index.
nlohmann::json research_answer() {
  const nlohmann::json citation = {{"type", "url_citation"},
                                   {"start_index", 0},
                                   {"end_index", 13},
                                   {"url", "https://nusantarapay.example/about"},
                                   {"title", "About Nusantara Pay"}};
  const nlohmann::json text = {{"type", "output_text"},
                               {"text", "Nusantara Pay runs a payments platform for Indonesian merchants."},
                               {"annotations", {citation}}};
  // The search call comes before the message, as a finished search followed by its answer. The
  // token counts are not checked by this test.
  return {
      {"status", "completed"},
      {"output", {{{"type", "web_search_call"}, {"status", "completed"}}, {{"type", "message"}, {"content", {text}}}}},
      {"usage", {{"input_tokens", 1200}, {"output_tokens", 800}}}};
}

TEST(AnalysisAndResearch, FinishedInTheProgramWithTheCopiedPromptOnTheClipboard) {
  gtk_init(nullptr, nullptr);
  test::TempFolder home;
  // Set before the desktop is built, so that per-user data goes under the temporary folder and not
  // into the real home.
  setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  test::FakeAiServer server;
  // The analysis is answered as an event stream: one delta carries the whole reply as JSON text,
  // then a completed event closes it. The research reply registered after it is a single plain
  // JSON body on the same path.
  server.answer(test::kResponses,
                test::sse_answer({test::responses_delta(analysis_reply().dump()), test::responses_completed()}));
  server.answer(test::kResponses, test::json_answer(research_answer()));
  setenv("PARLUNE_TEST_OPENAI_ORIGIN", server.openai_origin().c_str(), 1);
  // The keyring belongs to the desktop session and not to the temporary folder, so this entry
  // would outlive the test; it is removed by hand after the run. The same value is expected back
  // in the Authorization header.
  ASSERT_TRUE(SecretServiceStore().write(secrets::kServiceName,
                                         secrets::credential_user_name(secrets::ProviderId::openAi), "sk-desktop"));
  const auto data_folder = home.path() / "com.mirtoai.desktop";
  ASSERT_TRUE(seed_set_up_user(data_folder));
  LinuxDesktop desktop(data_folder);
  PageDriver driver(desktop.desktop().windows, "settings");
  const auto shot = [](const std::string& name) { return std::filesystem::path(PARLUNE_SCREENSHOT_DIR) / name; };
  // Stays empty unless the script gets as far as reading the clipboard, which the assertion after
  // the run can then tell from an empty prompt.
  std::optional<std::string> clipboard;

  const auto run = run_program_with(desktop, driver, [&](std::string&) {
    driver.wait_for("document.querySelector('.settings-shell') && document.fonts.status === 'loaded'");
    // Needs the loaded page, because the records are saved through the bridge that the page
    // exposes.
    driver.evaluate(kPlanSeed);
    // The reload starts the page afresh with the seeded records and the Indonesian locale. The
    // labels looked up below, such as "Persiapan" and "Perusahaan", exist in that language, so
    // this step has to come before them.
    driver.reload("localStorage.setItem('mirtoai_locale', 'id-ID');");
    driver.wait_for("document.querySelector('.settings-shell') && document.fonts.status === 'loaded'");
    driver.click("[data-tab='interviews']");
    driver.wait_for("document.querySelector('.agenda-list li button')");
    driver.click(".agenda-list li button");
    driver.evaluate(click_text("Persiapan"));
    // A click on a disabled button does nothing, so the wait includes the enabled state and not
    // just the button's presence.
    driver.wait_for("document.querySelector('.job-analysis-head button.primary:not([disabled])')");
    driver.click(".job-analysis-head button.primary");
    // Two rows match the two requirements in analysis_reply, so this also shows that the canned
    // analysis got through to the page.
    driver.wait_for("document.querySelectorAll('.job-analysis-row').length === 2");
    driver.click(".job-analysis-row input");
    driver.wait_for("document.querySelector('.job-analysis-evidence h5')");
    driver.screenshot(shot("desktop-job-analysis-id-ID.png"));

    driver.evaluate(click_text("Perusahaan"));
    // While the list has no button, the optional chaining yields undefined and the wait goes on
    // instead of failing on null.
    driver.wait_for("document.querySelector('.agenda-list li button')?.textContent.includes('Nusantara Pay')");
    driver.click(".agenda-list li button");
    driver.wait_for("document.querySelector('.company-research-bar button.primary:not([disabled])')");
    driver.click(".company-research-bar button.primary");
    // The canned answer has one citation, which is the source this list item stands for.
    driver.wait_for("document.querySelector('.company-research-sources li')");
    driver.evaluate(click_text("Riset dengan AI lain"));
    driver.wait_for(
        "[...document.querySelectorAll('.company-handoff button')].some((b) => b.textContent === 'Salin prompt "
        "riset')");
    // Uses the driver's click and not click_text, since browsers commonly tie clipboard writes to
    // a user gesture, which a scripted click() is not.
    driver.click(".company-handoff > button");
    // The label changes once the copy is reported done; reading the clipboard before that could
    // return older content.
    driver.wait_for(
        "[...document.querySelectorAll('.company-handoff button')].some((b) => b.textContent === 'Prompt tersalin')");
    driver.screenshot(shot("desktop-company-research-id-ID.png"));
    // Has to run while the program is still alive: under X the owner of a selection serves its
    // content on request, so it can be gone once the program exits.
    clipboard = test::program_output({"xclip", "-o", "-selection", "clipboard"});
  });
  // The clean-up comes before the assertions because a failed ASSERT leaves the test at once and
  // would skip it, leaking the settings into later tests in this process.
  unsetenv("PARLUNE_TEST_OPENAI_ORIGIN");
  unsetenv("XDG_DATA_HOME");
  (void)SecretServiceStore().remove(secrets::kServiceName, secrets::credential_user_name(secrets::ProviderId::openAi));
  EXPECT_EQ(run.failure, "");
  EXPECT_EQ(run.code, 0) << run.errors;
  const auto requests = server.requests(test::kResponses);
  // Request 0 is the analysis and request 1 the research; copying the hand-off prompt adds none.
  // The assertion also guards the two index accesses below.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer sk-desktop");
  // The input is itself a string of JSON, compared as text, so key order matters: nlohmann::json
  // sorts keys, giving location, name, website. Seeded fields such as industry are not sent.
  EXPECT_EQ(nlohmann::json::parse(requests[1].body)["input"],
            R"({"location":"Jakarta","name":"Nusantara Pay","website":"https://nusantarapay.example"})");
  // The prompt holds the company record without its id or time stamps.
  ASSERT_TRUE(clipboard);
  // Matches compact JSON, with no space after the colon.
  EXPECT_NE(clipboard->find("\"name\":\"Nusantara Pay\""), std::string::npos) << *clipboard;
  EXPECT_EQ(clipboard->find("5b0c9a8e-1d2f-4a3b-9c8d-7e6f5a4b3c2d"), std::string::npos);
  EXPECT_EQ(clipboard->find("createdAt"), std::string::npos);
}

}  // namespace
}  // namespace parlune::platform::linux_desktop
