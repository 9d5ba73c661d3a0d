// Practice questions: the AI model's structured replies for a question set and
// for a follow-up question, and one entry of the question bank.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "records/record.h"

namespace parlune::practice {

struct Questions {
  std::vector<std::string> questions;

  bool operator==(const Questions&) const = default;
};
PARLUNE_RECORD(Questions, questions)

struct FollowUp {
  std::optional<std::string> question;  // none: no useful follow-up

  bool operator==(const FollowUp&) const = default;
};
PARLUNE_RECORD(FollowUp, question)

// The questions of one run, in asking order; standardQuestions when built-in
// questions filled the set.
struct PracticeQuestionSet {
  std::vector<std::string> questions;
  bool standardQuestions = false;

  bool operator==(const PracticeQuestionSet&) const = default;
};
PARLUNE_RECORD(PracticeQuestionSet, questions, standardQuestions)

// A curated question of the managed service or one of the user's saved ones
// (then company, position and stage are empty).
struct PracticeBankQuestion {
  std::string id;
  std::string question;
  std::string company;
  std::string position;
  std::string stage;

  bool operator==(const PracticeBankQuestion&) const = default;
};
PARLUNE_RECORD(PracticeBankQuestion, id, question, company, position, stage)

}  // namespace parlune::practice
