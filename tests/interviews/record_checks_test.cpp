/*
 * Pins the rules that web links, research dates, interview plans and company records must meet.
 * The link cases are read from a JSON file whose path is a macro; the others are written out here.
 * Plan cases start from one valid plan and edit it, so a refusal can be traced to that edit.
 */
#include "interviews/record_checks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

namespace parlune::interviews {
namespace {

TEST(RecordChecks, WebLinksFollowTheWhatwgReader) {
  // A file that cannot be opened reads as empty, and json::parse then throws, which fails the
  // test. The check for emptiness below covers a file that parses but lists no cases.
  std::ifstream file(PARLUNE_WEB_LINKS);
  const auto cases = nlohmann::json::parse(file);
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    const std::string link = c["link"];
    EXPECT_EQ(is_allowed_web_link(link), c["allowed"].get<bool>()) << link.substr(0, 80);
  }
}

// 2000 divides by 400 and is a leap year, while 1900 divides by 100 but not by 400 and is none, so
// 29 February passes in the first and fails in the second. Empty text counts as valid, and
// 1900-01-01 is accepted where the day before is not.
TEST(RecordChecks, ResearchDates) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"", true},
      {"2024-02-29", true},
      {"2000-02-29", true},
      {"2023-02-29", false},
      {"1900-02-29", false},
      {"1899-12-31", false},
      {"1900-01-01", true},
      {"2024-1-05", false},
      {"2024-+1-05", true},
      {"2024-04-31", false},
      {"2024-13-01", false},
      {"2024/01/01", false},
      {"2024-01-00", false},
      {"20240-1-01", false},
      {"2024-01-1a", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_research_date(c.text), c.valid) << c.text;
}

// The starting point for the plan cases. Schedule, status, preparation and meeting link keep their
// defaults, which the first case shows to be acceptable.
InterviewPlan valid_plan() {
  InterviewPlan plan;
  plan.id = "8d5e1f3a-2b4c-4d6e-8f00-112233445566";
  plan.profileId = "p";
  plan.title = "Backend interview";
  plan.position = "Engineer";
  plan.timeZone = "Asia/Jakarta";
  plan.durationMinutes = 60;
  plan.sourceLanguage = plan.answerLanguage = plan.translationLanguage = "English";
  return plan;
}

TEST(RecordChecks, PlanRulesShareOneText) {
  // The edit works on a fresh plan, so one case cannot influence the next.
  const auto change = [](auto edit) {
    InterviewPlan plan = valid_plan();
    edit(plan);
    return plan;
  };
  // Blanks at the end count towards the title: 239 letters and two spaces make 241 and are
  // refused, while 240 letters pass. A preparation step may occur twice, but five entries are too
  // many.
  const struct {
    const char* name;
    InterviewPlan plan;
    bool valid;
  } cases[] = {
      {"valid", valid_plan(), true},
      {"title 240", change([](auto& p) { p.title = std::string(240, 't'); }), true},
      {"title 241 with blanks", change([](auto& p) { p.title = std::string(239, 't') + "  "; }), false},
      {"blank title", change([](auto& p) { p.title = " \t"; }), false},
      {"duration 5", change([](auto& p) { p.durationMinutes = 5; }), true},
      {"duration 480", change([](auto& p) { p.durationMinutes = 480; }), true},
      {"duration 4", change([](auto& p) { p.durationMinutes = 4; }), false},
      {"duration 481", change([](auto& p) { p.durationMinutes = 481; }), false},
      {"zone with colon", change([](auto& p) { p.timeZone = "UTC+07:00"; }), false},
      {"zone with blank", change([](auto& p) { p.timeZone = "Asia/ Jakarta"; }), false},
      {"empty zone", change([](auto& p) { p.timeZone = ""; }), false},
      {"latest schedule", change([](auto& p) { p.scheduledAt = 32'503'680'000'000; }), true},
      {"later", change([](auto& p) { p.scheduledAt = 32'503'680'000'001; }), false},
      {"negative", change([](auto& p) { p.scheduledAt = -1; }), false},
      {"scheduled without time", change([](auto& p) { p.status = InterviewStatus::scheduled; }), false},
      {"repeated step", change([](auto& p) {
         p.preparation = {"audio", "audio"};
       }),
       true},
      {"five steps", change([](auto& p) {
         p.preparation = {"audio", "audio", "audio", "audio", "audio"};
       }),
       false},
      {"step case", change([](auto& p) { p.preparation = {"Audio"}; }), false},
      {"teleprompter", change([](auto& p) { p.sessionMode = assistant::AssistantMode::teleprompter; }), false},
      {"lower-case language", change([](auto& p) { p.answerLanguage = "english"; }), false},
      {"general profile", change([](auto& p) { p.profileId = "__general__"; }), false},
      {"meeting link with user", change([](auto& p) { p.meetingUrl = "https://u@meet.example"; }), false},
      {"braced id", change([](auto& p) { p.id = "{8d5e1f3a-2b4c-4d6e-8f00-112233445566}"; }), true},
  };
  // Whichever rule a plan breaks, the error must be this same one.
  const auto refused = lib::detailed_error(lib::ErrorKind::Validation, "error.validation", kInvalidPlanText);
  for (const auto& c : cases) {
    const auto result = validate_interview_plan(c.plan);
    EXPECT_EQ(result.has_value(), c.valid) << c.name;
    if (!result) {
      EXPECT_EQ(result.error(), refused) << c.name;
    }
  }
}

TEST(RecordChecks, CompanyRules) {
  CompanyProfile company;
  // An id without hyphens passes here; the plan cases accept the hyphenated and the braced form.
  company.id = "8d5e1f3a2b4c4d6e8f00112233445566";
  company.name = "Acme";
  EXPECT_TRUE(validate_company(company));
  // Twelve links are the most a company may have. Equal ones are accepted, and the thirteenth is
  // refused.
  company.sourceUrls.assign(12, "https://acme.example/");
  EXPECT_TRUE(validate_company(company));
  company.sourceUrls.push_back("https://acme.example/13");
  EXPECT_EQ(validate_company(company).error(),
            lib::detailed_error(lib::ErrorKind::Validation, "error.validation", kInvalidCompanyText));
  // The list may be empty, as in the first check, but an empty entry in it is refused.
  company.sourceUrls = {"https://acme.example/", ""};
  EXPECT_FALSE(validate_company(company));
  // Emptied first, so that the impossible date is the remaining reason for a refusal.
  company.sourceUrls.clear();
  company.researchedOn = "2023-02-29";
  EXPECT_FALSE(validate_company(company));
}

}  // namespace
}  // namespace parlune::interviews
