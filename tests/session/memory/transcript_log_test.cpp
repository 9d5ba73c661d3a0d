/*
 * Tests the log that keeps a session's speech as labelled, timestamped entries. log_transcript
 * either rewrites the newest entry or appends one, and correct_logged_transcript replaces the text
 * of an earlier one. The log holds at most 1,000 entries and 60,000 bytes of text; going past
 * either limit empties it and makes it refuse everything afterwards. Since a fixed clock is
 * installed before each test, entry times can be compared exactly.
 */
#include "session/memory/transcript_log.h"

#include <string>

#include <gtest/gtest.h>

#include "base/clock.h"

namespace parlune::session {
namespace {

class TranscriptLogTest : public ::testing::Test {
 protected:
  void SetUp() override { base::set_test_wall_clock(1'700'000'000'000); }
  // The clock setting lives outside the log object, so without this reset it would reach into
  // later tests.
  void TearDown() override { base::set_test_wall_clock(std::nullopt); }
  TranscriptLog log;
};

// The second argument tells whether the text came from the microphone. System text rewrites the
// newest entry if that is system audio of the same turn; in all other cases a new entry is added.
TEST_F(TranscriptLogTest, TheOtherPartysTurnGrowsOneEntryAndTheMicrophoneAlwaysAppends) {
  log.log_transcript(1, false, "Tell me");
  base::set_test_wall_clock(1'700'000'000'500);
  log.log_transcript(1, false, "Tell me about your project");
  log.log_transcript(1, true, "Sure");
  log.log_transcript(1, true, "Sure thing");
  log.log_transcript(1, false, "And the team?");  // after the microphone: a new entry
  log.log_transcript(2, false, "Next");

  ASSERT_EQ(log.entries().size(), 5u);
  EXPECT_EQ(log.entries()[0].label, kSystemLabel);
  EXPECT_EQ(log.entries()[0].text, "Tell me about your project");
  EXPECT_EQ(log.entries()[0].logged_at_ms, 1'700'000'000'000);  // kept from the first text
  EXPECT_EQ(log.entries()[1].label, kMicrophoneLabel);
  EXPECT_EQ(log.entries()[1].logged_at_ms, 1'700'000'000'500);
  EXPECT_EQ(log.entries()[2].text, "Sure thing");
  EXPECT_EQ(log.entries()[3].text, "And the team?");
  EXPECT_EQ(log.entries()[4].turn, 2u);
  // The literals join into one string, so its size is the sum of the current texts. The replaced
  // "Tell me" must no longer be counted.
  EXPECT_EQ(log.total_bytes(), std::string("Tell me about your project"
                                           "Sure"
                                           "Sure thing"
                                           "And the team?"
                                           "Next")
                                   .size());
  EXPECT_FALSE(log.overflowed());
}

TEST_F(TranscriptLogTest, ACorrectionReplacesTheNewestSystemEntryOfItsTurnOnly) {
  log.log_transcript(3, false, "first");
  log.log_transcript(3, true, "mine");
  log.log_transcript(3, false, "second");
  log.log_transcript(4, true, "only mine");

  // The search goes backwards past the microphone entry and stops at "second"; the older "first"
  // of the same turn stays untouched.
  log.correct_logged_transcript(3, "fixed");
  log.correct_logged_transcript(4, "ignored");  // turn 4 has no system entry
  log.correct_logged_transcript(9, "ignored");

  ASSERT_EQ(log.entries().size(), 4u);
  EXPECT_EQ(log.entries()[0].text, "first");
  EXPECT_EQ(log.entries()[2].text, "fixed");
  EXPECT_EQ(log.entries()[3].text, "only mine");
  // "fixed" has one byte less than "second", and the total has to shrink with it.
  EXPECT_EQ(log.total_bytes(), std::string("first"
                                           "mine"
                                           "fixed"
                                           "only mine")
                                   .size());
}

TEST_F(TranscriptLogTest, EitherLimitEmptiesTheLogForGood) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*fill)(TranscriptLog&);
    bool overflowed;
  };
  const Case cases[] = {
      {"1,000 entries fit",
       [](TranscriptLog& l) {
         for (std::uint32_t t = 0; t < 1000; ++t) l.log_transcript(t, true, "x");
       },
       false},
      {"the 1,001st entry overflows",
       [](TranscriptLog& l) {
         for (std::uint32_t t = 0; t < 1001; ++t) l.log_transcript(t, true, "x");
       },
       true},
      {"a replacement at 1,000 entries still overflows",
       [](TranscriptLog& l) {
         for (std::uint32_t t = 0; t < 1000; ++t) l.log_transcript(t, false, "x");
         // Turn 999 is the newest entry, so this call would only rewrite it. It overflows all the
         // same: a full log accepts no further log_transcript call, whether or not that would add
         // an entry.
         l.log_transcript(999, false, "y");
       },
       true},
      {"60,000 bytes fit", [](TranscriptLog& l) { l.log_transcript(1, true, std::string(60000, 'a')); }, false},
      {"60,001 bytes overflow",
       [](TranscriptLog& l) {
         l.log_transcript(1, true, std::string(59999, 'a'));
         // 59999 + 2 = 60001 bytes, one over the limit.
         l.log_transcript(2, true, "bb");
       },
       true},
      {"a revision is counted once: 59,990 bytes, the last line rewritten longer, fits",
       [](TranscriptLog& l) {
         l.log_transcript(1, true, std::string(59980, 'a'));
         l.log_transcript(2, false, std::string(10, 'b'));
         // 59980 + 20 = 60000 fits, because the 10 bytes being replaced are taken off first.
         // Counting both versions would give 60010 and overflow.
         l.log_transcript(2, false, std::string(20, 'c'));
       },
       false},
      {"a revision past 60,000 bytes overflows",
       [](TranscriptLog& l) {
         l.log_transcript(1, true, std::string(59980, 'a'));
         l.log_transcript(2, false, std::string(10, 'b'));
         l.log_transcript(2, false, std::string(21, 'c'));
       },
       true},
      {"a correction to 60,000 bytes fits",
       [](TranscriptLog& l) {
         l.log_transcript(1, true, std::string(30000, 'a'));
         l.log_transcript(1, false, "b");
         // The one-byte entry becomes 30000 bytes: 30000 + 30000 = 60000, exactly the limit. One
         // byte more, as in the next case, empties the log.
         l.correct_logged_transcript(1, std::string(30000, 'c'));
       },
       false},
      {"a correction to 60,001 bytes overflows",
       [](TranscriptLog& l) {
         l.log_transcript(1, true, std::string(30000, 'a'));
         l.log_transcript(1, false, "b");
         l.correct_logged_transcript(1, std::string(30001, 'c'));
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TranscriptLog fresh;
    c.fill(fresh);
    EXPECT_EQ(fresh.overflowed(), c.overflowed);
    if (c.overflowed) {
      EXPECT_TRUE(fresh.entries().empty());
      // The emptied log would have room for this entry, but it must stay empty: otherwise a
      // fragment from late in the session could pass for the full transcript.
      fresh.log_transcript(5000, true, "later");
      EXPECT_TRUE(fresh.entries().empty());
      EXPECT_TRUE(fresh.overflowed());
    }
  }
}

}  // namespace
}  // namespace parlune::session
