/*
 * Checks the filter that turns a raw transcript into the text to keep, or into an empty string
 * when it looks like noise. One parameterised test runs three groups of cases: filler words,
 * repeated phrases, and stock phrases that are judged with the duration and the two confidence
 * values.
 */
#include "ai/stt/filter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace parlune::ai::stt {
namespace {

// An empty expected text means that the transcript is dropped. A missing confidence value is
// passed on as nullopt.
struct Case {
  std::string text;
  std::uint32_t duration_ms;
  std::optional<float> avg_logprob;
  std::optional<float> no_speech_prob;
  std::string expected;
};
// GoogleTest finds this overload by argument type and uses it to print a case.
void PrintTo(const Case& c, std::ostream* out) { *out << c.text; }

class FilterTranscript : public ::testing::TestWithParam<Case> {};

TEST_P(FilterTranscript, KeepsOrDropsAsTheRulesSay) {
  const Case& c = GetParam();
  EXPECT_EQ(filter_transcript(c.text, c.duration_ms, c.avg_logprob, c.no_speech_prob), c.expected) << c.text;
}

// The two durations lie on either side of the limit for stock phrases: "Thank you." is kept at
// 2500 ms and dropped at 1500 ms.
constexpr std::uint32_t kLong = 2500;
constexpr std::uint32_t kShort = 1500;

// A filler is dropped only when it is the whole text, after punctuation, case and outer blanks are
// ignored. The ideographic space U+3000 counts as blank.
INSTANTIATE_TEST_SUITE_P(Fillers, FilterTranscript,
                         ::testing::Values(Case{"  Um... ", kLong, {}, {}, ""},
                                           Case{"Um, I think so", kLong, {}, {}, "Um, I think so"},
                                           Case{"...!?", kLong, {}, {}, ""}, Case{"", kLong, {}, {}, ""},
                                           Case{" \t\u3000\n", kLong, {}, {}, ""}, Case{"UH-HUH.", kLong, {}, {}, ""},
                                           Case{"uhm", kLong, {}, {}, "uhm"}));

// Three repeats in a row of one to four words drop the whole transcript, even when other words
// surround them. Two repeats or a five-word unit pass. Punctuation belongs to the word, so "No,"
// and "no" differ, while a no-break space separates words.
INSTANTIATE_TEST_SUITE_P(
    Repetition, FilterTranscript,
    ::testing::Values(
        Case{"no no no", kLong, {}, {}, ""}, Case{"No, no, no", kLong, {}, {}, "No, no, no"},
        Case{"NO no No", kLong, {}, {}, ""}, Case{"yes yes", kLong, {}, {}, "yes yes"},
        Case{"I mean I mean I mean it", kLong, {}, {}, ""}, Case{"a b c d a b c d a b c d", kLong, {}, {}, ""},
        Case{"a b c d e a b c d e a b c d e", kLong, {}, {}, "a b c d e a b c d e a b c d e"},
        Case{"well\u00a0go  go\tgo now", kLong, {}, {}, ""},
        // Only ASCII capitals fold: É and é are different words.
        Case{"\u00c9t\u00e9 \u00e9t\u00e9 \u00e9t\u00e9", kLong, {}, {}, "\u00c9t\u00e9 \u00e9t\u00e9 \u00e9t\u00e9"}));

// A stock phrase needs a second sign before it is dropped: a short duration, a high no-speech
// value or a low log probability. Values of exactly 0.6 and -1.0 still keep it. Longer sentences
// that merely begin with such a phrase are kept, and kept text is trimmed.
INSTANTIATE_TEST_SUITE_P(
    StockPhrases, FilterTranscript,
    ::testing::Values(Case{"Thank you.", kShort, {}, {}, ""}, Case{"Thank you.", kLong, {}, {}, "Thank you."},
                      Case{"Thank you.", kLong, {}, 0.7F, ""}, Case{"Thank you.", kLong, {}, 0.6F, "Thank you."},
                      Case{"Thank you.", kLong, -1.2F, {}, ""}, Case{"Thank you.", kLong, -1.0F, {}, "Thank you."},
                      Case{"Subtitles by someone", kShort, {}, {}, ""},
                      Case{"Subtitles by someone", kLong, {}, {}, "Subtitles by someone"},
                      Case{"[Music]", 1000, {}, {}, ""}, Case{" (Silence) ", 1000, {}, {}, ""},
                      Case{"[Music] playing", 1000, {}, {}, "[Music] playing"},
                      Case{"THANKS FOR WATCHING!", kShort, {}, {}, ""},
                      Case{"Thank you for watching, see you", kShort, {}, {}, "Thank you for watching, see you"},
                      Case{"  Hello there.  ", kShort, {}, {}, "Hello there."}));

}  // namespace
}  // namespace parlune::ai::stt
