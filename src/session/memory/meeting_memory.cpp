/*
 * Holds recent speech in two bounded queues: full turns, and short excerpts of the turns pushed
 * out of the first. New speech enters recent_turns, overflows into earlier_excerpts as labelled
 * text, and finally falls off the front. The JSON functions only read both queues.
 */
#include "session/memory/meeting_memory.h"

#include <algorithm>

#include "base/unicode_text.h"
#include "json/writer.h"

namespace parlune::session {

using audio::CaptureKind;

std::string_view memory_channel_label(CaptureKind channel) {
  return channel == CaptureKind::Mic ? "user_microphone" : "system_audio";
}

void push_memory_turn(MeetingMemory& memory, std::uint32_t turn, CaptureKind channel, std::string_view text) {
  const std::string_view trimmed = base::trim_unicode_space(text);
  if (trimmed.empty()) return;
  // Still a view into the caller's text; the copy is made when the turn is stored.
  const std::string_view kept = base::first_chars(trimmed, kMemoryTurnChars);

  // Only the last entry is compared, so a microphone turn in between makes the next system-audio
  // transcript a new entry, even with the same turn number.
  if (channel == CaptureKind::Loopback && !memory.recent_turns.empty()) {
    MemoryTurn& newest = memory.recent_turns.back();
    if (newest.turn == turn && newest.channel == CaptureKind::Loopback) {
      newest.text = kept;
      return;
    }
  }
  memory.recent_turns.push_back(MemoryTurn{turn, channel, std::string(kept)});

  // A seventh turn moves the oldest out as, for example, "system_audio: " plus its first 160
  // characters. The excerpt must be built before pop_front, because oldest refers to that element.
  while (memory.recent_turns.size() > kMemoryRecentTurns) {
    const MemoryTurn& oldest = memory.recent_turns.front();
    std::string excerpt(memory_channel_label(oldest.channel));
    excerpt += ": ";
    excerpt += base::first_chars(oldest.text, kMemoryExcerptChars);
    memory.earlier_excerpts.push_back(std::move(excerpt));
    memory.recent_turns.pop_front();
  }
  while (memory.earlier_excerpts.size() > kMemoryEarlierExcerpts) {
    memory.earlier_excerpts.pop_front();
  }
}

void replace_memory_turn(MeetingMemory& memory, std::uint32_t turn, std::string_view text) {
  const auto found = std::find_if(memory.recent_turns.rbegin(), memory.recent_turns.rend(), [&](const MemoryTurn& t) {
    return t.turn == turn && t.channel == CaptureKind::Loopback;
  });
  // A turn that has already become an excerpt is not found and keeps its old wording.
  if (found != memory.recent_turns.rend()) found->text = base::first_chars(text, kMemoryTurnChars);
}

bool has_recent_speech(const MeetingMemory& memory) {
  // Excerpts keep their channel only as leading text, so this must stay equal to the microphone
  // label followed by the colon that push_memory_turn adds.
  constexpr std::string_view kMicPrefix = "user_microphone:";
  const bool mic_turn = std::any_of(memory.recent_turns.begin(), memory.recent_turns.end(),
                                    [](const MemoryTurn& t) { return t.channel == CaptureKind::Mic; });
  return mic_turn || std::any_of(memory.earlier_excerpts.begin(), memory.earlier_excerpts.end(),
                                 [&](const std::string& e) { return e.starts_with(kMicPrefix); });
}

nlohmann::json memory_turn_json(const MemoryTurn& turn) {
  return nlohmann::json{{"channel", memory_channel_label(turn.channel)}, {"text", turn.text}, {"turn", turn.turn}};
}

std::string memory_excerpts_json(const MeetingMemory& memory) {
  nlohmann::json recent = nlohmann::json::array();
  for (const MemoryTurn& turn : memory.recent_turns) recent.push_back(memory_turn_json(turn));
  // nlohmann::json keeps object keys sorted, which is the order this text needs.
  return json::write(nlohmann::json{
      {"earlier_excerpts_not_a_complete_record", memory.earlier_excerpts},
      {"recent_captured_speech", std::move(recent)},
  });
}

}  // namespace parlune::session
