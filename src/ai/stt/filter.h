// Drops the false transcripts speech-to-text models produce on silence, noise
// and short clips: filler sounds, words said over and over, stock phrases.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace parlune::ai::stt {

// The text trimmed of whitespace, or empty when it is to be dropped.
// `duration_ms` is the speech length of the segment; the two figures are the
// model's confidence values when the provider reports them.
std::string filter_transcript(std::string_view text, std::uint32_t duration_ms, std::optional<float> avg_logprob,
                              std::optional<float> no_speech_prob);

}  // namespace parlune::ai::stt
