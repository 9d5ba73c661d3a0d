/*
 * Checks a small memory of what was said recently. push_memory_turn adds to recent_turns, and when
 * a seventh entry arrives the oldest one moves to earlier_excerpts as a shortened text with its
 * channel name in front; that queue also holds six and forgets its oldest. replace_memory_turn
 * corrects an entry in place, while has_recent_speech and memory_excerpts_json read both queues.
 */
#include "session/memory/meeting_memory.h"

#include <string>

#include <gtest/gtest.h>

namespace parlune::session {
namespace {

using audio::CaptureKind;

// Repeats a whole string, which the std::string fill constructor cannot do; the two-byte letter
// below depends on it.
std::string repeat(const std::string& chunk, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += chunk;
  return out;
}

// A system audio push with the turn of the newest entry replaces that entry's text, since the new
// text is a longer version of the same speech. Microphone pushes are separate utterances, so even
// identical ones are both kept. Text is trimmed first, and blank text adds nothing.
TEST(MeetingMemory, SystemAudioOfTheSameTurnGrowsOneEntryWhileMicrophoneAlwaysAdds) {
  struct Push {
    std::uint32_t turn;
    CaptureKind channel;
    const char* text;
  };
  struct Case {
    std::vector<Push> pushes;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {{{1, CaptureKind::Loopback, "Hello"}, {1, CaptureKind::Loopback, " Hello there "}}, {"Hello there"}},
      {{{1, CaptureKind::Loopback, "Hello"}, {2, CaptureKind::Loopback, "Hello there"}}, {"Hello", "Hello there"}},
      {{{1, CaptureKind::Loopback, "Hi"}, {1, CaptureKind::Mic, "Hey"}, {1, CaptureKind::Mic, "Hey"}},
       {"Hi", "Hey", "Hey"}},
      // After a microphone turn, the other side's text of the same turn is a new entry.
      {{{1, CaptureKind::Loopback, "Hi"}, {1, CaptureKind::Mic, "Hey"}, {1, CaptureKind::Loopback, "Hi all"}},
       {"Hi", "Hey", "Hi all"}},
      {{{1, CaptureKind::Loopback, "   "}, {2, CaptureKind::Mic, "\n\t"}}, {}},
  };
  for (const auto& c : cases) {
    MeetingMemory memory;
    for (const auto& p : c.pushes) push_memory_turn(memory, p.turn, p.channel, p.text);
    std::vector<std::string> texts;
    for (const auto& t : memory.recent_turns) texts.push_back(t.text);
    EXPECT_EQ(texts, c.texts);
    EXPECT_TRUE(memory.earlier_excerpts.empty());
  }
}

TEST(MeetingMemory, OldTurnsBecomeShortExcerptsAndBothQueuesStayAtSix) {
  MeetingMemory memory;
  const std::string long_text = repeat("x", 200);
  push_memory_turn(memory, 1, CaptureKind::Loopback, long_text);
  // Turns 2 to 7 are six more entries, so only turn 1 is pushed out. Its 200 characters are cut to
  // 160, not counting the label.
  for (std::uint32_t turn = 2; turn <= 7; ++turn) {
    push_memory_turn(memory, turn, CaptureKind::Loopback, "turn " + std::to_string(turn));
  }
  ASSERT_EQ(memory.recent_turns.size(), 6u);
  ASSERT_EQ(memory.earlier_excerpts.size(), 1u);
  EXPECT_EQ(memory.earlier_excerpts.front(), "system_audio: " + repeat("x", 160));

  // Six further entries push turns 2 to 7 out of the recent queue. With turn 1 that would make
  // seven excerpts, so the oldest, the long one, disappears.
  for (std::uint32_t turn = 8; turn <= 13; ++turn) {
    push_memory_turn(memory, turn, CaptureKind::Mic, "mine " + std::to_string(turn));
  }
  EXPECT_EQ(memory.recent_turns.size(), 6u);
  ASSERT_EQ(memory.earlier_excerpts.size(), 6u);
  EXPECT_EQ(memory.earlier_excerpts.front(), "system_audio: turn 2");
  EXPECT_EQ(memory.earlier_excerpts.back(), "system_audio: turn 7");
  EXPECT_EQ(memory.recent_turns.front().turn, 8u);
}

TEST(MeetingMemory, LongTextsKeepTheirFirstThousandCharactersNotBytes) {
  MeetingMemory memory;
  // The letter é takes two bytes in UTF-8. Keeping 1000 characters means 2000 bytes here; a limit
  // counted in bytes would keep only 500 letters.
  const std::string letters = repeat("\xC3\xA9", 1500);
  push_memory_turn(memory, 1, CaptureKind::Loopback, letters);
  EXPECT_EQ(memory.recent_turns.back().text, repeat("\xC3\xA9", 1000));
  // The same limit applies to replacements, so a correction cannot bring in an overlong text.
  replace_memory_turn(memory, 1, repeat("a", 1001));
  EXPECT_EQ(memory.recent_turns.back().text, repeat("a", 1000));
}

TEST(MeetingMemory, ReplaceChangesOnlyTheNewestSystemAudioTurnAndDoesNotTrim) {
  MeetingMemory memory;
  push_memory_turn(memory, 1, CaptureKind::Loopback, "old question");
  push_memory_turn(memory, 2, CaptureKind::Mic, "my answer");
  replace_memory_turn(memory, 2, "changed");  // only a microphone turn has number 2
  replace_memory_turn(memory, 9, "changed");  // no such turn
  EXPECT_EQ(memory.recent_turns[0].text, "old question");
  EXPECT_EQ(memory.recent_turns[1].text, "my answer");
  // The entry is found although a microphone entry follows it, and the spaces stay, unlike in a
  // push.
  replace_memory_turn(memory, 1, " fixed ");
  EXPECT_EQ(memory.recent_turns[0].text, " fixed ");
}

TEST(MeetingMemory, RecentSpeechIsMicrophoneSpeechEvenWhenOnlyAnExcerptRemains) {
  MeetingMemory memory;
  push_memory_turn(memory, 1, CaptureKind::Loopback, "question");
  EXPECT_FALSE(has_recent_speech(memory));
  push_memory_turn(memory, 1, CaptureKind::Mic, "I built it");
  EXPECT_TRUE(has_recent_speech(memory));
  // Six newer entries push out both earlier ones, so the microphone speech now exists only as an
  // excerpt.
  for (std::uint32_t turn = 2; turn <= 7; ++turn) push_memory_turn(memory, turn, CaptureKind::Loopback, "q");
  ASSERT_EQ(memory.earlier_excerpts.back(), "user_microphone: I built it");
  EXPECT_TRUE(has_recent_speech(memory));

  MeetingMemory quoted;
  // The channel name counts only at the start of an excerpt. Searching the whole text would
  // mistake quoted words for the user's own speech.
  quoted.earlier_excerpts.push_back("system_audio: user_microphone: said");
  EXPECT_FALSE(has_recent_speech(quoted));
}

TEST(MeetingMemory, ExcerptsJsonIsCompactWithSortedKeys) {
  MeetingMemory memory;
  // An empty memory still yields both keys with empty arrays.
  EXPECT_EQ(memory_excerpts_json(memory),
            "{\"earlier_excerpts_not_a_complete_record\":[],\"recent_captured_speech\":[]}");
  // Quotation marks have to be escaped in the JSON, while the angle brackets below are written as
  // they are.
  push_memory_turn(memory, 3, CaptureKind::Loopback, "Tell me about \"yourself\".");
  push_memory_turn(memory, 3, CaptureKind::Mic, "Sure <ok>");
  EXPECT_EQ(memory_excerpts_json(memory),
            "{\"earlier_excerpts_not_a_complete_record\":[],\"recent_captured_speech\":["
            "{\"channel\":\"system_audio\",\"text\":\"Tell me about \\\"yourself\\\".\",\"turn\":3},"
            "{\"channel\":\"user_microphone\",\"text\":\"Sure <ok>\",\"turn\":3}]}");
}

}  // namespace
}  // namespace parlune::session
