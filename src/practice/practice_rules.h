// The rules every practice command shares: the practice window alone calls
// them, the two practice languages, and the limits of questions and answers.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "lib/app_error.h"
#include "practice/practice_run_record.h"

namespace parlune::practice {

inline constexpr std::size_t kMaxQuestionChars = 350;
inline constexpr std::size_t kMaxAnswerChars = 2800;

// "unavailable" unless the caller is the practice window, checked before anything else.
Result<void, lib::AppError> ensure_practice_window(std::string_view caller);

// "English" for "en", "Indonesian" for "id"; "invalid" for any other text.
Result<std::string, lib::AppError> practice_language_name(std::string_view code);
bool is_practice_language(std::string_view code);

// Non-blank after trimming white space, and at most the limit in characters
// counted on the whole text.
bool valid_practice_text(std::string_view text, std::size_t limit);
bool valid_practice_question(std::string_view text);
bool valid_practice_answer(std::string_view text);
bool valid_practice_turn(const PracticeTurn& turn);

}  // namespace parlune::practice
