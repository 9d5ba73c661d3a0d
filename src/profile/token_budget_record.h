// The estimated token counts of a profile's texts against their limits, the
// result of profile_token_budget.
#pragma once

#include <cstdint>

#include "records/record.h"

namespace parlune::profile {

struct TokenLimitState {
  std::uint64_t count = 0;
  std::uint64_t limit = 0;
  bool isOver = false;
  bool isWarning = false;  // reached 90 % of the limit, or over it

  bool operator==(const TokenLimitState&) const = default;
};
PARLUNE_RECORD(TokenLimitState, count, limit, isOver, isWarning)

struct ProfileTokenBudget {
  TokenLimitState resume;
  TokenLimitState jobDescription;
  TokenLimitState notes;
  TokenLimitState customInstructions;
  TokenLimitState total;
  bool isValid = false;

  bool operator==(const ProfileTokenBudget&) const = default;
};
PARLUNE_RECORD(ProfileTokenBudget, resume, jobDescription, notes, customInstructions, total, isValid)

}  // namespace parlune::profile
