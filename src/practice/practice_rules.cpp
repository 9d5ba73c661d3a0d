/*
 * Checks the input that practice commands share: the calling window, the language code and the
 * length of texts. A turn is checked as a question and an answer, and both checks end in
 * valid_practice_text with their own limit.
 */
#include "practice/practice_rules.h"

#include "base/unicode_text.h"
#include "lib/window_labels.h"

namespace parlune::practice {

Result<void, lib::AppError> ensure_practice_window(std::string_view caller) {
  if (caller != lib::kPracticeLabel) return unexpected(lib::practice_error("unavailable"));
  return {};
}

// Must accept the same codes as practice_language_name, or a language passes one check and fails
// the other.
bool is_practice_language(std::string_view code) { return code == "en" || code == "id"; }

Result<std::string, lib::AppError> practice_language_name(std::string_view code) {
  if (code == "en") return std::string("English");
  if (code == "id") return std::string("Indonesian");
  return unexpected(lib::practice_error("invalid"));
}

// Outer spaces count: 349 letters and two spaces make 351, over the question limit of 350.
bool valid_practice_text(std::string_view text, std::size_t limit) {
  return !base::is_blank(text) && base::count_chars(text) <= limit;
}

bool valid_practice_question(std::string_view text) { return valid_practice_text(text, kMaxQuestionChars); }
bool valid_practice_answer(std::string_view text) { return valid_practice_text(text, kMaxAnswerChars); }

bool valid_practice_turn(const PracticeTurn& turn) {
  return valid_practice_question(turn.question) && valid_practice_answer(turn.answer);
}

}  // namespace parlune::practice
