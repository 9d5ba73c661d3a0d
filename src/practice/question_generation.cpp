/*
 * Supplies the material for a run's four questions: the model's task and reply schema, a brief for
 * each focus and the built-in lists. push_distinct_questions can fill one list over several calls;
 * questions already held win, and later candidates only top it up to four.
 */
#include "practice/question_generation.h"

#include <algorithm>

#include "base/unicode_text.h"
#include "practice/practice_completion.h"
#include "practice/practice_rules.h"
#include "practice/practice_texts.h"

namespace parlune::practice {
const char* const kQuestionTask =
    "Return {\"questions\":[\"...\"]} with exactly four distinct questions, each under 170 characters. Ask one thing "
    "per question. Follow the interviewer brief. Avoid questions already chosen. Use candidate experience only as "
    "optional background and never assume missing experience. No numbering, greetings, or suggested answers.";

// Text other than the two named focuses gets the recruiter brief and no error, so an unknown focus
// has to be caught with is_practice_focus.
std::string_view interviewer_brief(std::string_view focus) {
  if (focus == "behavioral") {
    return "Hiring manager. Ask for a concrete work example, then explore individual decisions, collaboration and "
           "outcomes.";
  }
  if (focus == "technical") {
    return "Technical interviewer. Start with a role-relevant problem, then ask how the candidate would diagnose it, "
           "choose tradeoffs, or verify a solution.";
  }
  return "Recruiter screening. Ask about relevant experience, motivation and expectations. Move from an easy opening "
         "to role fit.";
}

bool is_practice_focus(std::string_view focus) {
  return focus == "general" || focus == "behavioral" || focus == "technical";
}

const std::array<const char*, kRunQuestions>& standard_practice_questions(std::string_view language_name,
                                                                          std::string_view focus) {
  // Compares the name that practice_language_name returns, not the code: "id" here would select
  // the English questions.
  const bool indonesian = language_name == "Indonesian";
  if (focus == "behavioral") return indonesian ? texts::kIndonesianBehavioral : texts::kEnglishBehavioral;
  if (focus == "technical") return indonesian ? texts::kIndonesianTechnical : texts::kEnglishTechnical;
  return indonesian ? texts::kIndonesianGeneral : texts::kEnglishGeneral;
}

void push_distinct_questions(std::vector<std::string>& list, const std::vector<std::string>& candidates) {
  for (const auto& candidate : candidates) {
    if (list.size() >= kRunQuestions) return;
    // Length is checked before trimming, so outer spaces count toward the 350 characters.
    if (!valid_practice_question(candidate)) continue;
    std::string trimmed(base::trim_unicode_space(candidate));
    // Lower case serves the comparison only; the list keeps the candidate's own case. With "Why
    // us?" held, " why us? " is trimmed, found equal and dropped.
    const std::string folded = base::to_lower_full(trimmed);
    const bool known = std::any_of(list.begin(), list.end(),
                                   [&](const std::string& held) { return base::to_lower_full(held) == folded; });
    if (!known) list.push_back(std::move(trimmed));
  }
}

nlohmann::json questions_schema() {
  // The schema fixes neither the number of questions nor their length. The task text asks for
  // four, and push_distinct_questions stops at four.
  return strict_object_schema({{"questions", {{"items", {{"type", "string"}}}, {"type", "array"}}}});
}

}  // namespace parlune::practice
