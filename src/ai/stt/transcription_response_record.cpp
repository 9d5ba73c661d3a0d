/*
 * Parses a transcription reply strictly as JSON, then tries the full form and, if that does not
 * fit, the text alone; invalid JSON or a body matching neither form gives nothing. The segment
 * figures are a separate step over the list that results, so the text-only path leaves both
 * figures unset.
 */
#include "ai/stt/transcription_response_record.h"

#include <algorithm>

#include "json/strict.h"
#include "records/codec.h"

namespace parlune::ai {

std::optional<OpenAiTranscriptionResponse> read_transcription_response(std::string_view body) {
  const auto value = json::parse_strict(body);
  if (!value) return std::nullopt;
  if (auto full = records::from_value<OpenAiTranscriptionResponse>(*value)) return std::move(*full);
  // The plain form ignores `segments`, which rescues a body whose segments are
  // null or malformed but whose text is fine.
  if (auto simple = records::from_value<OpenAiSimpleResponse>(*value)) {
    return OpenAiTranscriptionResponse{std::move(simple->text), {}};
  }
  return std::nullopt;
}

SegmentFigures segment_figures(const std::vector<TranscriptionSegment>& segments) {
  SegmentFigures figures;
  double logprob_sum = 0;
  std::size_t logprob_count = 0;
  for (const auto& segment : segments) {
    if (segment.avg_logprob) {
      logprob_sum += *segment.avg_logprob;
      ++logprob_count;
    }
    if (segment.no_speech_prob) {
      figures.max_no_speech_prob =
          std::max(figures.max_no_speech_prob.value_or(*segment.no_speech_prob), *segment.no_speech_prob);
    }
  }
  // The divisor counts only segments that carry the value: -0.2, -0.4 and one without give -0.3,
  // not -0.2. With none present the mean stays unset.
  if (logprob_count > 0)
    figures.mean_avg_logprob = static_cast<float>(logprob_sum / static_cast<double>(logprob_count));
  return figures;
}

}  // namespace parlune::ai
