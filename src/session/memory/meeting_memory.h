// The last few captured utterances of both channels, kept small so that every
// answer prompt can carry them to resolve follow-ups.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "audio/capture_kind.h"

namespace parlune::session {

inline constexpr std::size_t kMemoryRecentTurns = 6;
inline constexpr std::size_t kMemoryEarlierExcerpts = 6;
inline constexpr std::size_t kMemoryTurnChars = 1000;
inline constexpr std::size_t kMemoryExcerptChars = 160;

struct MemoryTurn {
  std::uint32_t turn = 0;
  audio::CaptureKind channel = audio::CaptureKind::Loopback;
  std::string text;  // trimmed, at most kMemoryTurnChars characters
};

struct MeetingMemory {
  std::deque<MemoryTurn> recent_turns;       // oldest first
  std::deque<std::string> earlier_excerpts;  // oldest first: "label: first 160 characters"
};

// "user_microphone" for the microphone, "system_audio" for the other side.
std::string_view memory_channel_label(audio::CaptureKind channel);

// Records an utterance; a system-audio transcript of the newest system-audio
// turn replaces it (the other side's turn grows over several transcripts).
void push_memory_turn(MeetingMemory& memory, std::uint32_t turn, audio::CaptureKind channel, std::string_view text);

// Replaces the text of the newest system-audio turn with that number, if any.
void replace_memory_turn(MeetingMemory& memory, std::uint32_t turn, std::string_view text);

// True when the memory holds speech of the user's microphone.
bool has_recent_speech(const MeetingMemory& memory);

nlohmann::json memory_turn_json(const MemoryTurn& turn);

// Compact JSON, keys in alphabetical order:
// {"earlier_excerpts_not_a_complete_record":[…],"recent_captured_speech":[…]}.
std::string memory_excerpts_json(const MeetingMemory& memory);

}  // namespace parlune::session
