/*
 * Classifies a transcript by its closing question mark and by fixed opening phrases, compared
 * after ASCII lowercasing. Statement openings are tested before question openings, because a text
 * such as "what i did" would otherwise pass as a question through "what". Acknowledgements use a
 * separate, plain prefix match.
 */
#include "session/orchestrator/question_like.h"

#include <algorithm>
#include <array>
#include <string>

#include "base/unicode_text.h"

namespace parlune::session {

namespace {

// The trailing space is part of each phrase, so "what i " does not match "what is".
constexpr std::array<std::string_view, 7> kStatementOpenings = {
    "what i ", "what we ", "how i ", "how we ", "where i ", "apa yang saya ", "bagaimana kami ",
};

// These carry no trailing space because opens_with checks what follows the phrase: "how" matches
// "how does it" but not "however".
constexpr std::array<std::string_view, 33> kQuestionOpenings = {
    "how",       "why",       "what",     "where",    "when",    "who",      "which",           "can you",
    "could you", "would you", "will you", "tell me",  "explain", "describe", "walk me through", "give me",
    "share",     "do you",    "did you",  "have you", "are you", "is there", "are there",       "apa",
    "bagaimana", "mengapa",   "kenapa",   "siapa",    "kapan",   "jelaskan", "ceritakan",       "bisakah",
    "tolong",
};

constexpr std::array<std::string_view, 6> kAcknowledgements = {
    "thanks", "thank you", "terima kasih", "okay", "baik", "understood",
};

// The openings are ASCII, so ASCII case folding decides every match.
std::string ascii_lowercase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return out;
}

bool opens_with(std::string_view lowered, std::string_view opening) {
  if (!lowered.starts_with(opening)) return false;
  const std::string_view rest = lowered.substr(opening.size());
  return rest.empty() || base::starts_with_unicode_space(rest);
}

}  // namespace

bool is_question_like(std::string_view text) {
  const std::string_view trimmed = base::trim_unicode_space(text);
  // The checks below tell apart fewer than two, exactly two and more words, so no count beyond
  // three is needed.
  const std::size_t words = base::count_words(trimmed, 3);
  if (words < 2) return false;
  if (trimmed.ends_with('?')) return true;
  const std::string lowered = ascii_lowercase(trimmed);
  const auto starts = [&](std::string_view opening) { return lowered.starts_with(opening); };
  if (std::any_of(kStatementOpenings.begin(), kStatementOpenings.end(), starts)) return false;
  // Two words without a question mark, such as "tell me", are too little even though they match an
  // opening.
  if (words == 2) return false;
  return std::any_of(kQuestionOpenings.begin(), kQuestionOpenings.end(),
                     [&](std::string_view opening) { return opens_with(lowered, opening); });
}

bool starts_with_acknowledgement(std::string_view text) {
  // The text is not trimmed here, and a leading space would defeat the match; utterance_end_check
  // passes it already trimmed.
  const std::string lowered = ascii_lowercase(text);
  return std::any_of(kAcknowledgements.begin(), kAcknowledgements.end(),
                     [&](std::string_view opening) { return lowered.starts_with(opening); });
}

}  // namespace parlune::session
