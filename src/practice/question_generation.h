// The texts and rules of a run's four questions: the interviewer briefs, the
// built-in standard questions, the distinct-question list and the model task.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace parlune::practice {

inline constexpr std::size_t kRunQuestions = 4;
inline constexpr std::uint32_t kQuestionTokens = 2048;
extern const char* const kQuestionTask;

std::string_view interviewer_brief(std::string_view focus);
bool is_practice_focus(std::string_view focus);
const std::array<const char*, kRunQuestions>& standard_practice_questions(std::string_view language_name,
                                                                          std::string_view focus);

// Appends each usable candidate, trimmed, unless one equal in lower case is
// in the list already, while it holds fewer than four.
void push_distinct_questions(std::vector<std::string>& list, const std::vector<std::string>& candidates);

nlohmann::json questions_schema();

}  // namespace parlune::practice
