// Reads the server-sent event stream of a streamed cloud transcription: text
// deltas while the speech is recognised, then the final text. Every limit
// bounds the memory one misbehaving answer can take.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "ai/errors/provider_error.h"
#include "base/result.h"

namespace parlune::ai::stt {

inline constexpr std::size_t kMaxTranscriptStreamBytes = 2'097'152;
inline constexpr std::size_t kMaxTranscriptStreamLine = 262'143;
inline constexpr std::size_t kMaxTranscriptText = 131'072;

struct TranscriptStream {
  std::string line;                       // bytes of the current line
  std::string data;                       // "data" values of the current event, joined by line feeds
  std::string accumulated;                // the deltas so far
  std::optional<std::string> final_text;  // set by the done event
  std::size_t received = 0;               // body bytes so far
};

// Feeds one body chunk. Gives the accumulated text when the chunk held at least
// one delta, nothing otherwise, or the stream error.
Result<std::optional<std::string>, ProviderError> parse_transcription_stream(TranscriptStream& stream,
                                                                             std::string_view chunk);

// The final text, or the stream error when no done event came.
Result<std::string, ProviderError> finish_transcription_stream(TranscriptStream& stream);

}  // namespace parlune::ai::stt
