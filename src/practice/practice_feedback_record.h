// The evaluation of a practice run's answers, asked of the AI model as a
// structured reply and kept in the run's `feedback`.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "records/record.h"

namespace parlune::practice {

enum class PracticeVerdict { answersQuestion, partial, notAnswering };
PARLUNE_ENUM(PracticeVerdict, answersQuestion, partial, notAnswering)

struct PracticeFeedbackItem {
  std::optional<PracticeVerdict> verdict;
  std::string strength;  // empty when nothing in the answer helps
  std::string improvement;
  std::optional<std::string> evidence;  // an exact quote from the answer

  bool operator==(const PracticeFeedbackItem&) const = default;
};
PARLUNE_RECORD(PracticeFeedbackItem, verdict, strength, improvement, evidence)

struct PracticeFeedback {
  std::vector<PracticeFeedbackItem> items;  // one per turn, in turn order

  bool operator==(const PracticeFeedback&) const = default;
};
PARLUNE_RECORD(PracticeFeedback, items)

}  // namespace parlune::practice
