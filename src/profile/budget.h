// The per-field token budget that keeps a profile small enough to travel with
// every answer request.
#pragma once

#include <string_view>

#include "profile/token_budget_record.h"

namespace parlune::profile {

inline constexpr std::uint64_t kResumeTokenLimit = 1500;
inline constexpr std::uint64_t kJobDescriptionTokenLimit = 800;
inline constexpr std::uint64_t kNotesTokenLimit = 3500;
inline constexpr std::uint64_t kCustomInstructionsTokenLimit = 500;
inline constexpr std::uint64_t kTotalTokenLimit = 6000;

// Each entry warns from 90 % of its limit and is over above it; valid when
// none is over. Pure.
ProfileTokenBudget compute_token_budget(std::string_view resume, std::string_view job_description,
                                        std::string_view notes, std::string_view custom_instructions);

}  // namespace parlune::profile
