// The WAV segment format every speech consumer reads: 16 kHz mono 16-bit PCM
// behind a 44-byte header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace parlune::audio {

inline constexpr std::size_t kWavHeaderBytes = 44;

// One pass, one allocation of the final size. Samples are clamped to [-1, 1]
// and scaled by 32767, truncating toward zero; NaN becomes 0.
std::vector<std::uint8_t> encode_wav(std::span<const float> samples);

// Audio length of a WAV segment in milliseconds, from its byte count alone:
// 32 data bytes are one millisecond. 0 below the header size.
std::uint32_t wav_ms(std::span<const std::uint8_t> wav);

// Rewrites the two length fields after data was appended to a segment.
void patch_wav_lengths(std::span<std::uint8_t> wav);

}  // namespace parlune::audio
