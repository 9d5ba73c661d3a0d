/*
 * Prepares the request for a review and checks each item that comes back. The task, the schema and
 * check_feedback_item share the same four fields and three verdicts, so a change to one has to be
 * made in all.
 */
#include "practice/feedback_review.h"

#include "base/unicode_text.h"
#include "practice/practice_completion.h"
#include "practice/practice_rules.h"

namespace parlune::practice {

const char* const kFeedbackTask =
    "Evaluate each answer against the question actually asked. Return "
    "{\"items\":[{\"verdict\":\"answersQuestion\",\"strength\":\"...\",\"improvement\":\"...\",\"evidence\":\"...\"}]} "
    "in the "
    "same order.\n"
    "Use answersQuestion only when the answer directly addresses the question with enough specific detail for "
    "that question. Use partial for a relevant but incomplete or vague answer. Use notAnswering when it avoids "
    "the question, is unrelated, or gives only a generic motive without addressing what was asked.\n"
    "Example: asked why this specific role interests them, a candidate who says they need a job to afford food "
    "does not answer. Expect notAnswering, an empty strength, null evidence and an improvement suggesting naming "
    "a real aspect of the role and why it interests them.\n"
    "Do not reward honesty, brevity, politeness, or confidence as substitutes for substance. Give a strength only "
    "when it helps answer this question and is supported by a short exact quote from the answer. Otherwise use an "
    "empty string and null evidence. With notAnswering always omit praise. Improvement must state the gap and give "
    "a concrete next step in one concise sentence. Never invent facts, quantities, or quotes. Do not infer delivery "
    "from the transcript. No numeric scores.";

nlohmann::json feedback_document(const std::vector<PracticeTurn>& turns, bool managed) {
  return {{"turns", practice_turns_json(turns, managed)}};
}

nlohmann::json feedback_schema() {
  // Evidence may be null because the task asks for null when no quotation supports a strength.
  const nlohmann::json item = strict_object_schema({
      {"evidence", {{"type", {"string", "null"}}}},
      {"improvement", {{"type", "string"}}},
      {"strength", {{"type", "string"}}},
      {"verdict", {{"enum", {"answersQuestion", "partial", "notAnswering"}}, {"type", "string"}}},
  });
  return strict_object_schema({{"items", {{"items", item}, {"type", "array"}}}});
}

// A missing verdict or an invalid improvement makes the item unusable; everything else is
// repaired.
std::optional<PracticeFeedbackItem> check_feedback_item(PracticeFeedbackItem item, std::string_view answer) {
  if (!item.verdict || !valid_practice_text(item.improvement, kMaxFeedbackChars)) return std::nullopt;
  const bool backed = *item.verdict != PracticeVerdict::notAnswering &&
                      valid_practice_text(item.strength, kMaxFeedbackChars) && item.evidence &&
                      valid_practice_text(*item.evidence, kMaxEvidenceQuoteChars) &&
                      answer.find(*item.evidence) != std::string_view::npos;
  if (backed) return item;
  item.strength.clear();
  item.evidence.reset();
  // Only the top verdict is lowered, since it needs a quotation to stand. partial and notAnswering
  // stay as they are, and notAnswering always arrives here, so it never keeps praise.
  if (*item.verdict == PracticeVerdict::answersQuestion) item.verdict = PracticeVerdict::partial;
  return item;
}

}  // namespace parlune::practice
