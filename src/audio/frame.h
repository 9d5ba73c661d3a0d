// The one format the speech pipeline works in after resampling: 512-sample
// frames of 16 kHz mono audio, 32 ms each.
#pragma once

#include <array>
#include <cstdint>

namespace parlune::audio {

inline constexpr std::uint32_t kPipelineRate = 16000;
inline constexpr std::size_t kFrameSamples = 512;
inline constexpr std::uint32_t kFrameMs = 32;

using AudioFrame = std::array<float, kFrameSamples>;

}  // namespace parlune::audio
