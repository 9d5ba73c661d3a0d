/*
 * Collects labelled transcript entries until a count or byte limit is reached, then discards them
 * all. Both ways of changing an existing entry go through replace_text, which keeps total_bytes_
 * in step. Once overflowed_ is set, nothing is added again.
 */
#include "session/memory/transcript_log.h"

#include <algorithm>

#include "base/clock.h"

namespace parlune::session {

void TranscriptLog::log_transcript(std::uint32_t turn, bool from_microphone, std::string_view text) {
  if (overflowed_) return;
  if (entries_.size() >= kTranscriptLogMaxEntries) {
    overflow();
    return;
  }
  const bool revises =
      !from_microphone && !entries_.empty() && entries_.back().turn == turn && entries_.back().label == kSystemLabel;
  // A revised line replaces its earlier text, so only the difference counts.
  const std::size_t replaced = revises ? std::min(entries_.back().text.size(), total_bytes_) : 0;
  // Tested before anything is stored. With 60000 bytes logged, revising a 500-byte entry to 501
  // bytes gives 60001 and overflows; another 500 bytes would fit.
  if (total_bytes_ - replaced + text.size() >= kTranscriptLogOverflowBytes) {
    overflow();
    return;
  }
  if (revises) {
    replace_text(entries_.back(), text);
    return;
  }
  entries_.push_back(TranscriptEntry{from_microphone ? kMicrophoneLabel : kSystemLabel, std::string(text),
                                     base::now_unix_millis(), turn});
  total_bytes_ += text.size();
}

void TranscriptLog::correct_logged_transcript(std::uint32_t turn, std::string_view text) {
  // Searched from the back, since a turn can have several system entries when microphone entries
  // lie between them.
  const auto found = std::find_if(entries_.rbegin(), entries_.rend(),
                                  [&](const auto& entry) { return entry.turn == turn && entry.label == kSystemLabel; });
  if (found == entries_.rend()) return;
  replace_text(*found, text);
  // A longer correction can reach the limit too, so the total is checked after the replacement.
  if (total_bytes_ >= kTranscriptLogOverflowBytes) overflow();
}

void TranscriptLog::replace_text(TranscriptEntry& entry, std::string_view text) {
  // The total never runs below zero, even if it fell out of step.
  total_bytes_ = (total_bytes_ < entry.text.size() ? 0 : total_bytes_ - entry.text.size()) + text.size();
  entry.text.assign(text);
}

void TranscriptLog::overflow() {
  overflowed_ = true;
  entries_.clear();
}

}  // namespace parlune::session
