/*
 * Estimates the tokens of four profile texts and compares each count, and then their sum, with its
 * own limit.
 */
#include "profile/budget.h"

#include "profile/token_estimate.h"

namespace parlune::profile {
namespace {

// Multiplying both sides keeps the 90 % test exact in integers. With a limit of 1500 the warning
// starts at 1350, and 1500 itself is not yet over.
TokenLimitState limit_state(std::uint64_t count, std::uint64_t limit) {
  return TokenLimitState{.count = count, .limit = limit, .isOver = count > limit, .isWarning = count * 10 >= limit * 9};
}

}  // namespace

ProfileTokenBudget compute_token_budget(std::string_view resume, std::string_view job_description,
                                        std::string_view notes, std::string_view custom_instructions) {
  ProfileTokenBudget budget;
  budget.resume = limit_state(estimate_tokens(resume), kResumeTokenLimit);
  budget.jobDescription = limit_state(estimate_tokens(job_description), kJobDescriptionTokenLimit);
  budget.notes = limit_state(estimate_tokens(notes), kNotesTokenLimit);
  budget.customInstructions = limit_state(estimate_tokens(custom_instructions), kCustomInstructionsTokenLimit);
  // The field limits add up to 6300, more than the total of 6000, so a profile can be invalid
  // although every single field fits.
  budget.total = limit_state(
      budget.resume.count + budget.jobDescription.count + budget.notes.count + budget.customInstructions.count,
      kTotalTokenLimit);
  budget.isValid = !budget.resume.isOver && !budget.jobDescription.isOver && !budget.notes.isOver &&
                   !budget.customInstructions.isOver && !budget.total.isOver;
  return budget;
}

}  // namespace parlune::profile
