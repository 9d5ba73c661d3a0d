// What a practice run must keep to before it is stored.
#pragma once

#include "practice/practice_run_record.h"

namespace parlune::practice {

inline constexpr std::size_t kMaxRunTurns = 6;
inline constexpr std::size_t kMaxRunAttempts = 6;
inline constexpr std::size_t kMaxFeedbackTextChars = 1500;
inline constexpr std::size_t kMaxEvidenceChars = 240;
inline constexpr std::size_t kMaxTopicChars = 400;
inline constexpr std::size_t kMaxRequirementIdBytes = 16;
inline constexpr std::size_t kMaxAnalysisIdBytes = 64;
inline constexpr std::size_t kFingerprintBytes = 64;
inline constexpr std::size_t kMaxRequirements = 4;
inline constexpr std::size_t kStoredSetupTextChars = 160;

// The id, the start, the turns, the attempts, the feedback, the language and
// the analysis, checked in that order.
bool valid_practice_run(const PracticeRun& run);

}  // namespace parlune::practice
