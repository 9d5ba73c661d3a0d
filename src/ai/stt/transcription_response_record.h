// The response bodies of the cloud speech-to-text service and how the client
// reads them: the full form with segments first, then the plain text form.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/record.h"

namespace parlune::ai {

// Keys as the service writes them.
struct TranscriptionSegment {
  std::optional<float> avg_logprob;
  std::optional<float> no_speech_prob;

  bool operator==(const TranscriptionSegment&) const = default;
};
PARLUNE_RECORD(TranscriptionSegment, avg_logprob, no_speech_prob)
constexpr records::Rules json_rules(const TranscriptionSegment*) { return {.whole_default = true}; }

struct OpenAiTranscriptionResponse {
  std::string text;
  std::vector<TranscriptionSegment> segments;

  bool operator==(const OpenAiTranscriptionResponse&) const = default;
};
PARLUNE_RECORD(OpenAiTranscriptionResponse, text, segments)
constexpr records::Rules json_rules(const OpenAiTranscriptionResponse*) { return {.defaulted = {"segments"}}; }

struct OpenAiSimpleResponse {
  std::string text;

  bool operator==(const OpenAiSimpleResponse&) const = default;
};
PARLUNE_RECORD(OpenAiSimpleResponse, text)

// The body as a transcription with its segments; a body whose `segments` is
// unusable still gives its text, without segments. None: the body is unreadable.
std::optional<OpenAiTranscriptionResponse> read_transcription_response(std::string_view body);

// The two figures that the transcript filter takes from the segments.
struct SegmentFigures {
  std::optional<float> mean_avg_logprob;    // mean of the values present
  std::optional<float> max_no_speech_prob;  // largest value present
};
SegmentFigures segment_figures(const std::vector<TranscriptionSegment>& segments);

}  // namespace parlune::ai
