// A bounded, speaker-labelled record of a session's final transcripts, kept
// for the work that runs once the session has ended (a shared transcript).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace parlune::session {

inline constexpr std::string_view kMicrophoneLabel = "microphone";
inline constexpr std::string_view kSystemLabel = "system";
inline constexpr std::size_t kTranscriptLogMaxEntries = 1000;
// A change that brings the total to this many bytes or more overflows the log.
inline constexpr std::size_t kTranscriptLogOverflowBytes = 60001;

struct TranscriptEntry {
  std::string_view label;  // kMicrophoneLabel or kSystemLabel
  std::string text;
  std::int64_t logged_at_ms = 0;
  std::uint32_t turn = 0;
};

class TranscriptLog {
 public:
  // Adds a final transcript; the other party's transcripts of one turn grow a
  // single entry. Past either limit the log empties and stays empty.
  void log_transcript(std::uint32_t turn, bool from_microphone, std::string_view text);

  // Replaces the text of the other party's newest entry of that turn, if any.
  void correct_logged_transcript(std::uint32_t turn, std::string_view text);

  const std::vector<TranscriptEntry>& entries() const { return entries_; }
  std::size_t total_bytes() const { return total_bytes_; }
  bool overflowed() const { return overflowed_; }

 private:
  void replace_text(TranscriptEntry& entry, std::string_view text);
  void overflow();

  std::vector<TranscriptEntry> entries_;  // oldest first
  std::size_t total_bytes_ = 0;
  bool overflowed_ = false;
};

}  // namespace parlune::session
