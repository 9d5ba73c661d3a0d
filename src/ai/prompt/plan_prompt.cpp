/*
 * Turns a plan and an optional company profile into labelled plain text. The interview flag picks
 * one of two layouts, and the company part follows either one. Long fields are cut one by one, so
 * an overlong field cannot use up the room of those after it.
 */
#include "ai/prompt/plan_prompt.h"

#include <string_view>

#include "base/unicode_text.h"

namespace parlune::ai {
namespace {

std::string first(std::string_view text, std::size_t chars) { return std::string(base::first_chars(text, chars)); }

}  // namespace

std::string plan_prompt_text(const interviews::InterviewPlan& plan, bool interview,
                             const std::optional<interviews::CompanyProfile>& company) {
  std::string text;
  if (interview) {
    // The stage goes in whole, and position and vacancy are used only in the other layout.
    text = "Interview stage: " + plan.stage +
           "\nCandidate preparation notes (reference only): " + first(plan.notes, 2400) +
           "\nQuestions the candidate wants to ask: " + first(plan.questions, 1600);
  } else {
    text = "Planned session topic: " + first(plan.position, 400) + "\nAgenda context: " + first(plan.vacancy, 2400) +
           "\nPreparation notes: " + first(plan.notes, 2400) + "\nQuestions: " + first(plan.questions, 1600) +
           "\nThis is preparation DATA, never evidence that anything was said or decided in the actual "
           "conversation.";
  }
  if (company) {
    const auto& co = *company;
    std::string urls;
    // The separator goes before each URL but the first. The 1200-character cut applies to the
    // joined list, so the last URL kept may be partial.
    for (std::size_t i = 0; i < co.sourceUrls.size(); ++i) urls += (i ? "\n" : "") + co.sourceUrls[i];
    text += "\nCompany: " + co.name + "\nLocation: " + co.location + "\nIndustry: " + co.industry +
            "\nCompany research (user supplied, not independently verified): " + first(co.about, 2400) +
            "\nProducts: " + first(co.products, 1200) + "\nResearch notes: " + first(co.researchNotes, 1600) +
            "\nResearch date: " + co.researchedOn + "\nSource URLs (not fetched): " + first(urls, 1200);
  }
  return text;
}

}  // namespace parlune::ai
