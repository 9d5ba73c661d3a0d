/*
 * Checks how an interview plan, with optional company research, is turned into prompt text. One
 * plan is rendered in both forms, chosen by the boolean argument, and then with a company profile
 * appended.
 */
#include "ai/prompt/plan_prompt.h"

#include <gtest/gtest.h>

namespace parlune::ai {
namespace {

// The notes are 2401 characters, one more than the limit, so both forms must cut exactly one
// character.
interviews::InterviewPlan plan() {
  interviews::InterviewPlan plan;
  plan.position = "Engineer";
  plan.vacancy = "Go services";
  plan.stage = "onsite";
  plan.notes = std::string(2401, 'n');
  plan.questions = "Team size?";
  return plan;
}

TEST(PlanPrompt, TheModeChoosesTheFormAndEachTextKeepsToItsBudget) {
  // With true, position and vacancy are left out and the stage is given. With false, they become
  // the topic and agenda, the stage disappears, and a closing sentence marks the text as
  // preparation data.
  EXPECT_EQ(plan_prompt_text(plan(), true, std::nullopt),
            "Interview stage: onsite\nCandidate preparation notes (reference only): " + std::string(2400, 'n') +
                "\nQuestions the candidate wants to ask: Team size?");
  EXPECT_EQ(
      plan_prompt_text(plan(), false, std::nullopt),
      "Planned session topic: Engineer\nAgenda context: Go services\nPreparation notes: " + std::string(2400, 'n') +
          "\nQuestions: Team size?\nThis is preparation DATA, never evidence that anything was said or decided "
          "in the actual conversation.");
}

TEST(PlanPrompt, TheCompanyResearchFollowsWithItsSourcesOnALineEach) {
  interviews::CompanyProfile company;
  company.name = "Acme";
  company.location = "Jakarta";
  company.industry = "Payments";
  company.about = "Builds rails.";
  company.sourceUrls = {"https://a.example", "https://b.example"};
  company.researchedOn = "2026-11-03";
  const auto text = plan_prompt_text(plan(), true, company);
  // Products and research notes were never set, yet their labels still appear with nothing after
  // them.
  EXPECT_NE(text.find("\nCompany: Acme\nLocation: Jakarta\nIndustry: Payments\nCompany research (user supplied, not "
                      "independently verified): Builds rails.\nProducts: \nResearch notes: \nResearch date: "
                      "2026-11-03\nSource URLs (not fetched): https://a.example\nhttps://b.example"),
            std::string::npos);
}

}  // namespace
}  // namespace parlune::ai
