// The review of a run's answers: the model's input, schema and task, and the
// check that keeps a strength only with a quotation found in the answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "practice/practice_feedback_record.h"
#include "practice/practice_run_record.h"

namespace parlune::practice {

inline constexpr std::size_t kMaxReviewedTurns = 6;
inline constexpr std::uint32_t kFeedbackTokens = 4096;
inline constexpr std::size_t kMaxFeedbackChars = 1500;
inline constexpr std::size_t kMaxEvidenceQuoteChars = 240;
extern const char* const kFeedbackTask;

nlohmann::json feedback_document(const std::vector<PracticeTurn>& turns, bool managed);
nlohmann::json feedback_schema();

// Nothing when the item is unusable; otherwise the item, its strength and
// evidence dropped (and answersQuestion lowered to partial) unless the
// evidence is an exact part of the answer.
std::optional<PracticeFeedbackItem> check_feedback_item(PracticeFeedbackItem item, std::string_view answer);

}  // namespace parlune::practice
