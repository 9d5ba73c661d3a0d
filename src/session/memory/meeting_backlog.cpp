/*
 * Keeps a byte-counted queue of numbered transcript lines between meeting summaries. Appends and
 * corrections adjust total_bytes along with the text. previous_summary_block reads the queue
 * without changing it and reports the newest line number it used; that number comes back through
 * previous_answer_block, which removes only the covered lines. Lines queued while a summary was
 * being written therefore stay for the next one.
 */
#include "session/memory/meeting_backlog.h"

#include <limits>

#include "session/memory/memory_texts.h"

namespace parlune::session {

using audio::CaptureKind;

namespace {

// Also the search key of apply_memory_correction, so both must build it here. The closing bracket
// keeps turn 1 from matching turn 12: "[T1] " is no prefix of "[T12] ".
std::string line_prefix(std::uint32_t turn, CaptureKind channel) {
  return "[T" + std::to_string(turn) + "] " + (channel == CaptureKind::Mic ? "Microphone: " : "System audio: ");
}

void drop_oldest_line(MeetingBacklog& backlog) {
  backlog.total_bytes -= backlog.lines.front().text.size();
  backlog.lines.pop_front();
}

}  // namespace

std::string_view backlog_error_text(BacklogError error) {
  switch (error) {
    case BacklogError::Stalled: return texts::kBacklogStalled;
    case BacklogError::CorrectionTooLarge: return texts::kCorrectionTooLarge;
  }
  return "";
}

Result<BacklogAppended, BacklogError> summary_backlog_stop(MeetingBacklog& backlog, CaptureKind channel,
                                                           std::string_view text, bool drop_allowed,
                                                           std::uint32_t turn) {
  std::string line = line_prefix(turn, channel);
  line += text;
  const std::uint64_t length = line.size();

  BacklogAppended appended;
  if (drop_allowed) {
    // With 95990 bytes queued and a 30-byte line, the front goes until at most 95970 bytes remain;
    // a total of exactly 96000 still fits.
    while (!backlog.lines.empty() && length + backlog.total_bytes > kBacklogMaxBytes) {
      drop_oldest_line(backlog);
      appended.dropped_old_lines = true;
    }
  }
  if (length + backlog.total_bytes > kBacklogMaxBytes) return unexpected(BacklogError::Stalled);

  backlog.total_bytes += length;
  if (backlog.last_line_number < std::numeric_limits<std::uint64_t>::max()) {
    ++backlog.last_line_number;
  }
  backlog.lines.push_back(BacklogLine{backlog.last_line_number, std::move(line)});
  return appended;
}

Result<void, BacklogError> apply_memory_correction(MeetingBacklog& backlog, std::uint32_t turn,
                                                   std::string_view corrected_text) {
  const std::string prefix = line_prefix(turn, CaptureKind::Loopback);
  // Searched from the back, so the newest queued line of the turn is the one replaced. The line
  // keeps its number and its place.
  for (auto line = backlog.lines.rbegin(); line != backlog.lines.rend(); ++line) {
    if (!line->text.starts_with(prefix)) continue;
    backlog.total_bytes -= line->text.size();
    line->text = prefix;
    line->text += corrected_text;
    backlog.total_bytes += line->text.size();
    if (backlog.total_bytes > kBacklogMaxBytes) return unexpected(BacklogError::CorrectionTooLarge);
    return {};
  }
  std::string note = "USER CORRECTION replacing previous text of T" + std::to_string(turn) + ": ";
  note += corrected_text;
  // No dropping here: a full queue gives Stalled and older lines stay untouched.
  const auto appended = summary_backlog_stop(backlog, CaptureKind::Loopback, note, false, turn);
  if (!appended) return unexpected(appended.error());
  return {};
}

SummaryRequest previous_summary_block(const MeetingBacklog& backlog) {
  SummaryRequest request;
  request.text = "Previous generated summary (reference DATA, not independently verified):\n";
  request.text += backlog.previous_summary;
  request.text += "\nNew transcript only (DATA):\n";
  for (std::size_t i = 0; i < backlog.lines.size(); ++i) {
    if (i > 0) request.text += '\n';
    request.text += backlog.lines[i].text;
  }
  // Numbers start at 1, so 0 covers no line when it is handed back.
  request.newest_line = backlog.lines.empty() ? 0 : backlog.lines.back().number;
  return request;
}

void previous_answer_block(MeetingBacklog& backlog, std::uint64_t newest_line, std::optional<std::string> script) {
  if (!script) return;
  backlog.previous_summary = std::move(*script);
  while (!backlog.lines.empty() && backlog.lines.front().number <= newest_line) {
    drop_oldest_line(backlog);
  }
}

}  // namespace parlune::session
