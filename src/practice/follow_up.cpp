/*
 * Builds the request for one follow-up question and filters the reply, where null is a regular
 * answer meaning that none is needed.
 */
#include "practice/follow_up.h"

#include "practice/practice_completion.h"
#include "practice/practice_rules.h"
#include "practice/question_generation.h"

namespace parlune::practice {

const char* const kFollowUpTask =
    "Return {\"question\":\"...\"} for one useful follow-up on a concrete detail, gap, or inconsistency in the latest "
    "answer. Use earlier turns for context. If there is no useful follow-up, or an upcoming question covers it, "
    "return {\"question\":null}. No coaching, preface, or praise. Keep it under 35 words.";

nlohmann::json follow_up_document(std::string_view focus, const std::vector<PracticeTurn>& turns,
                                  const std::vector<std::string>& planned, bool managed) {
  // The planned questions go along so that the model can return null when one of them already
  // covers the point.
  return {{"turns", practice_turns_json(turns, managed)},
          {"upcomingQuestions", planned},
          {"interviewerBrief", interviewer_brief(focus)}};
}

nlohmann::json follow_up_schema() { return strict_object_schema({{"question", {{"type", {"string", "null"}}}}}); }

std::optional<std::string> usable_follow_up(const std::optional<std::string>& question) {
  // A question that breaks the rules is treated like null; it is not shortened or repaired.
  if (question && valid_practice_question(*question)) return question;
  return std::nullopt;
}

}  // namespace parlune::practice
