// Reads a PCM WAV file held in memory: its format and its 16-bit samples.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"

namespace parlune::audio {

struct WavFormat {
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
  std::uint16_t bits_per_sample = 0;
};

struct WavData {
  WavFormat format;
  std::span<const std::uint8_t> samples;  // the data chunk, inside the given bytes
};

// The format and sample bytes of a RIFF/WAVE file with PCM samples; the error
// says what is malformed.
Result<WavData, std::string> read_wav(std::span<const std::uint8_t> bytes);

// The samples of 16-bit data as floats: each value times 2^-15.
Result<std::vector<float>, std::string> wav_samples_as_float(const WavData& wav);

}  // namespace parlune::audio
