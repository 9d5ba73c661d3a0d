// Real speech for audio tests: espeak-ng speaks a text and sox converts it to
// the rate and channel count a device would use.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace parlune::test {

// Writes the spoken text as a 16-bit WAV file at `rate` with `channels`.
bool speak_to_wav(const std::string& text, const std::filesystem::path& wav, std::uint32_t rate,
                  std::uint16_t channels);

// The spoken text as interleaved 16-bit samples; empty when the tools failed.
std::vector<std::int16_t> spoken_samples(const std::string& text, std::uint32_t rate, std::uint16_t channels);

}  // namespace parlune::test
