// Meeting mode: the transcript lines not yet folded into the running summary,
// with the last summary. Each summary request carries the previous summary and
// the new lines only; the byte limit stops a queue that would otherwise grow.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "audio/capture_kind.h"
#include "base/result.h"

namespace parlune::session {

inline constexpr std::uint64_t kBacklogMaxBytes = 96000;

struct BacklogLine {
  std::uint64_t number = 0;
  std::string text;  // "[T{turn}] {label}: {text}"
};

struct MeetingBacklog {
  std::deque<BacklogLine> lines;  // oldest first
  std::string previous_summary;
  std::uint64_t last_line_number = 0;  // saturates at the largest value
  std::uint64_t total_bytes = 0;       // sum of the byte lengths of the queued line texts
};

enum class BacklogError {
  Stalled,             // a line does not fit: the caller stops the session
  CorrectionTooLarge,  // a correction was stored but left the backlog above its limit
};

// The user-facing message of each error.
std::string_view backlog_error_text(BacklogError error);

struct BacklogAppended {
  bool dropped_old_lines = false;
};

// Appends a transcript line. With `drop_allowed` the oldest lines make room
// instead of failing; only a single line above the limit can then fail.
Result<BacklogAppended, BacklogError> summary_backlog_stop(MeetingBacklog& backlog, audio::CaptureKind channel,
                                                           std::string_view text, bool drop_allowed,
                                                           std::uint32_t turn);

// Writes a correction of a system-audio turn: replaces its queued line, or
// appends a correction line when that line was already summarised.
Result<void, BacklogError> apply_memory_correction(MeetingBacklog& backlog, std::uint32_t turn,
                                                   std::string_view corrected_text);

struct SummaryRequest {
  std::string text;               // the question of the summary request
  std::uint64_t newest_line = 0;  // number of the newest line it holds; 0 for none
};

SummaryRequest previous_summary_block(const MeetingBacklog& backlog);

// Folds a completed summary in: the script of its answer becomes the previous
// summary and the lines it covered (numbers up to `newest_line`) leave the
// queue. An answer without a script changes nothing.
void previous_answer_block(MeetingBacklog& backlog, std::uint64_t newest_line, std::optional<std::string> script);

}  // namespace parlune::session
