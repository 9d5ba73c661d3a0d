/*
 * Folds transcripts into one growing utterance kept in a PendingUtterance that the caller owns.
 * Each check either replaces the text under a new turn number or appends to it, then judges the
 * whole text and attaches a fresh request id when an answer is due. The merge decision reads the
 * answered flag, which the functions here clear but do not set.
 */
#include "session/orchestrator/pending_utterance.h"

#include "base/unicode_text.h"
#include "base/uuid.h"
#include "session/orchestrator/question_like.h"

namespace parlune::session {

namespace {

bool ends_sentence(std::string_view text) {
  return !text.empty() && (text.back() == '.' || text.back() == '!' || text.back() == '?');
}

}  // namespace

UtteranceCheck utterance_end_check(PendingUtterance& pending, std::string_view text, Instant instant) {
  const std::string_view current = base::trim_unicode_space(text);
  const std::string previous = pending.text.value_or("");

  // An instant at or before the last one counts as inside the window, so transcripts arriving out
  // of capture order can still merge.
  const bool within_window = pending.last_instant && (instant <= *pending.last_instant ||
                                                      instant - *pending.last_instant <= pending.merge_window);
  bool starts_new = previous.empty();
  // "Okay" alone opens a new turn, while "Okay, can you?" is question-like and may continue the
  // pending one.
  if (starts_with_acknowledgement(current)) {
    starts_new = previous.empty() || !is_question_like(current);
  }
  if (base::trim_unicode_space_end(previous).ends_with('?') && is_question_like(current)) {
    starts_new = true;
  }
  // A finished sentence takes no continuation until it is answered; after that, a follow-up inside
  // the window joins the same turn.
  const bool closed = ends_sentence(previous) && !pending.answered;

  if (!within_window || starts_new || closed) {
    pending.answered = false;
    ++pending.turn;
    pending.text = std::string(current);
  } else {
    std::string joined = previous + " ";
    joined += current;
    pending.text = std::string(base::trim_unicode_space(joined));
  }
  pending.last_instant = instant;

  UtteranceCheck check{pending.turn, *pending.text, std::nullopt};
  // The joined text is judged: "how does" gets no id, but adding "the cache work" makes five words
  // with a question opening, so an id is issued.
  if (pending.auto_answer && (pending.answer_every_utterance || is_question_like(check.text))) {
    check.request_id = base::new_uuid_v4();
  }
  return check;
}

std::optional<std::uint32_t> set_pending_utterance(PendingUtterance& pending, std::string_view text) {
  const std::string_view trimmed = base::trim_unicode_space(text);
  if (!pending.text || trimmed.empty()) return std::nullopt;
  pending.text = std::string(trimmed);
  // A corrected text counts as unanswered, so if it ends a sentence the next transcript opens a
  // new turn.
  pending.answered = false;
  return pending.turn;
}

std::optional<NewRequest> new_request_id(const PendingUtterance& pending) {
  if (!pending.text) return std::nullopt;
  return NewRequest{pending.turn, *pending.text, base::new_uuid_v4()};
}

}  // namespace parlune::session
