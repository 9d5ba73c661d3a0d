/*
 * Checks compute_token_budget against its limits per field, the total limit of 6000 and the
 * warning that starts below a limit, using texts of known size.
 */
#include "profile/budget.h"

#include <gtest/gtest.h>

namespace parlune::profile {
namespace {

// A text estimating exactly `tokens` (four characters each, one word).
std::string tokens_of(std::size_t tokens) { return std::string(tokens * 4, 'a'); }

TEST(TokenBudget, LimitsWarningsAndTheTotal) {
  // The fields add up to 1500 + 800 + 3500 + 500 = 6300, so the total is over while no single
  // field is.
  const auto full = compute_token_budget(tokens_of(1500), tokens_of(800), tokens_of(3500), tokens_of(500));
  EXPECT_EQ(full.total, (TokenLimitState{6300, 6000, true, true}));
  EXPECT_EQ(full.resume, (TokenLimitState{1500, 1500, false, true}));
  EXPECT_FALSE(full.isValid);  // by the total alone

  // The warning starts at 90 percent of the limit, 1500 * 0.9 = 1350.
  const struct {
    std::size_t resume;
    TokenLimitState state;
    bool valid;
  } cases[] = {
      {1349, {1349, 1500, false, false}, true},
      {1350, {1350, 1500, false, true}, true},
      {1501, {1501, 1500, true, true}, false},
  };
  for (const auto& c : cases) {
    const auto budget = compute_token_budget(tokens_of(c.resume), "", " ", "");
    EXPECT_EQ(budget.resume, c.state) << c.resume;
    EXPECT_EQ(budget.isValid, c.valid) << c.resume;
    EXPECT_EQ(budget.total.count, c.resume);
  }
  const auto warn = compute_token_budget("", tokens_of(720), tokens_of(3150), tokens_of(450));
  EXPECT_TRUE(warn.jobDescription.isWarning && warn.notes.isWarning && warn.customInstructions.isWarning);
  EXPECT_TRUE(warn.isValid);
  // A single character counts as 2, so very short texts do not follow the rule of four characters
  // per token.
  EXPECT_EQ(compute_token_budget("x", "", "", "").resume.count, 2u);
}

}  // namespace
}  // namespace parlune::profile
