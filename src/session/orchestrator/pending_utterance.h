// The other side's current utterance: transcripts that follow each other within
// the merge window continue one turn, and the turn decides when an answer is due.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace parlune::session {

using Instant = std::chrono::steady_clock::time_point;

inline constexpr std::chrono::milliseconds kMergeWindow{2500};

struct PendingUtterance {
  std::optional<std::string> text;  // the utterance so far, trimmed
  std::chrono::steady_clock::duration merge_window = kMergeWindow;
  std::optional<Instant> last_instant;
  std::uint32_t turn = 0;
  bool auto_answer = true;
  bool answer_every_utterance = false;
  bool answered = false;
};

struct UtteranceCheck {
  std::uint32_t turn = 0;
  std::string text;                       // the whole utterance so far
  std::optional<std::string> request_id;  // present exactly when an answer is due
};

// Starts a new utterance or continues the pending one with the transcript
// captured at `instant`, and decides whether an answer is due.
UtteranceCheck utterance_end_check(PendingUtterance& pending, std::string_view text, Instant instant);

// Replaces the pending text with a correction and gives the pending turn;
// nothing changes (and nothing is returned) before the first utterance or for a blank text.
std::optional<std::uint32_t> set_pending_utterance(PendingUtterance& pending, std::string_view text);

struct NewRequest {
  std::uint32_t turn = 0;
  std::string text;
  std::string request_id;
};

// The pending turn and text with a fresh request id; nothing before the first utterance.
std::optional<NewRequest> new_request_id(const PendingUtterance& pending);

}  // namespace parlune::session
