/*
 * Decides whether a practice run may be stored, going through its parts and stopping at the first
 * that fails. The answer is a plain yes or no, so a caller cannot tell which rule was broken.
 * Nothing is changed or shortened here.
 */
#include "practice/run_limits.h"

#include "base/unicode_text.h"
#include "base/uuid.h"
#include "practice/practice_rules.h"

namespace parlune::practice {
namespace {

// The limit itself still fits: with a limit of 240, a count of 240 passes and 241 fails.
bool within(std::string_view text, std::size_t limit) { return base::count_chars(text) <= limit; }

bool valid_feedback(const PracticeFeedback& feedback, std::size_t turns) {
  // Feedback needs exactly one item per turn, so three turns with two items are refused.
  if (feedback.items.size() != turns) return false;
  for (const auto& item : feedback.items) {
    if (!within(item.strength, kMaxFeedbackTextChars) || !within(item.improvement, kMaxFeedbackTextChars)) {
      return false;
    }
    if (item.evidence && !within(*item.evidence, kMaxEvidenceChars)) return false;
  }
  return true;
}

bool valid_analysis(const PracticeAnalysis& analysis) {
  const auto count = analysis.requirementIds.size();
  // One to four requirements, each with its own topic: three ids beside two topics are refused.
  if (count < 1 || count > kMaxRequirements || analysis.topics.size() != count) return false;
  for (const auto& topic : analysis.topics) {
    if (!within(topic, kMaxTopicChars)) return false;
  }
  for (const auto& id : analysis.requirementIds) {
    if (id.size() > kMaxRequirementIdBytes) return false;
  }
  // Ids are measured in bytes, unlike the topics. The analysis id may be shorter than its limit,
  // but the fingerprint must have exactly its length.
  return analysis.analysisId.size() <= kMaxAnalysisIdBytes && analysis.fingerprint.size() == kFingerprintBytes;
}

}  // namespace

bool valid_practice_run(const PracticeRun& run) {
  if (!base::is_uuid_text(run.id) || run.startedAt <= 0) return false;
  if (run.turns.empty() || run.turns.size() > kMaxRunTurns) return false;
  for (const auto& turn : run.turns) {
    if (!valid_practice_turn(turn)) return false;
  }
  if (run.previous.size() > kMaxRunAttempts) return false;
  for (const auto& attempt : run.previous) {
    // An attempt names its turn by an index from zero: in a run of three turns, 2 is accepted and
    // 3 is not.
    if (attempt.turn >= run.turns.size() || !within(attempt.answer, kMaxAnswerChars)) return false;
  }
  if (run.feedback && !valid_feedback(*run.feedback, run.turns.size())) return false;
  if (!is_practice_language(run.setup.language)) return false;
  return !run.setup.analysis || valid_analysis(*run.setup.analysis);
}

}  // namespace parlune::practice
