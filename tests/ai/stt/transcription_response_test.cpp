/*
 * Checks reading a transcription body into text and segments, and reducing the segments to two
 * figures. The text decides whether there is a response at all, while the segments are extra and
 * may be missing. segment_figures then works on whatever values the segments hold.
 */
#include "ai/stt/transcription_response_record.h"

#include <gtest/gtest.h>

namespace parlune::ai {
namespace {

// A verbose_json body as the service sends it, with keys the records ignore.
constexpr const char* kVerboseBody = R"({
  "task": "transcribe",
  "language": "english",
  "duration": 3.42,
  "text": " Tell me about a project you led.",
  "segments": [
    {"id": 0, "seek": 0, "start": 0.0, "end": 1.9, "text": " Tell me about", "tokens": [50364, 5115],
     "temperature": 0.0, "avg_logprob": -0.21, "compression_ratio": 0.86, "no_speech_prob": 0.012},
    {"id": 1, "seek": 190, "start": 1.9, "end": 3.42, "text": " a project you led.", "tokens": [257, 1716],
     "temperature": 0.0, "avg_logprob": -0.35, "compression_ratio": 0.86, "no_speech_prob": 0.04}
  ],
  "x_groq": {"id": "req_01"}
})";

TEST(TranscriptionResponse, ReadsSegmentsWhenPresent) {
  const auto response = read_transcription_response(kVerboseBody);
  ASSERT_TRUE(response);
  EXPECT_EQ(response->text, " Tell me about a project you led.");
  ASSERT_EQ(response->segments.size(), 2u);
  // A segment keeps just these two values; start, end, tokens and the other keys are dropped.
  EXPECT_EQ(response->segments[0], (TranscriptionSegment{-0.21f, 0.012f}));
  const SegmentFigures figures = segment_figures(response->segments);
  // The mean of -0.21 and -0.35 is -0.56 / 2 = -0.28.
  EXPECT_FLOAT_EQ(*figures.mean_avg_logprob, -0.28f);
  EXPECT_FLOAT_EQ(*figures.max_no_speech_prob, 0.04f);
}

TEST(TranscriptionResponse, FallsBackToThePlainText) {
  struct Case {
    const char* body;
    std::optional<OpenAiTranscriptionResponse> expected;
  };
  // Segments that are null or of the wrong type are dropped and the text is kept, while an empty
  // segment object stays as a segment without values. A missing, null or repeated text gives no
  // response, as does a body that is not JSON.
  const Case cases[] = {
      {R"({"text":"Halo"})", OpenAiTranscriptionResponse{"Halo", {}}},
      {R"({"text":"Halo","segments":null})", OpenAiTranscriptionResponse{"Halo", {}}},
      {R"({"text":"Halo","segments":[{"avg_logprob":"low"}]})", OpenAiTranscriptionResponse{"Halo", {}}},
      {R"({"text":"Halo","segments":[{}, {"avg_logprob":-1}]})",
       OpenAiTranscriptionResponse{"Halo", {{}, {-1.0f, std::nullopt}}}},
      {R"({"segments":[]})", std::nullopt},
      {R"({"text":null})", std::nullopt},
      {R"({"text":"a","text":"b"})", std::nullopt},
      {R"(<html>502 Bad Gateway</html>)", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(read_transcription_response(c.body), c.expected) << c.body;
}

TEST(TranscriptionResponse, FiguresSkipAbsentValues) {
  EXPECT_FALSE(segment_figures({}).mean_avg_logprob);
  EXPECT_FALSE(segment_figures({{}, {}}).max_no_speech_prob);
  const SegmentFigures figures = segment_figures({{std::nullopt, 0.3f}, {-1.0f, std::nullopt}, {-0.5f, 0.1f}});
  // The first segment has no avg_logprob and does not count in the divisor: (-1.0 - 0.5) / 2 =
  // -0.75. Counting it as zero would give -0.5.
  EXPECT_FLOAT_EQ(*figures.mean_avg_logprob, -0.75f);
  EXPECT_FLOAT_EQ(*figures.max_no_speech_prob, 0.3f);
}

}  // namespace
}  // namespace parlune::ai
