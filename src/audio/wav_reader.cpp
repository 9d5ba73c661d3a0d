/*
 * Finds the format and the sample data of a WAV file by walking its chunks, without copying the
 * samples. The result refers to the caller's bytes, which must outlive it. Converting to floats is
 * a separate step that accepts only 16-bit data.
 */
#include "audio/wav_reader.h"

#include <cstring>
#include <optional>
#include <string_view>

namespace parlune::audio {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t u32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
// Compares exactly four bytes, so both `p` and `tag` must have that many.
bool is_tag(const std::uint8_t* p, std::string_view tag) { return std::memcmp(p, tag.data(), 4) == 0; }

}  // namespace

Result<WavData, std::string> read_wav(std::span<const std::uint8_t> bytes) {
  // The length test comes first: the two tag comparisons read up to byte 11.
  if (bytes.size() < 12 || !is_tag(bytes.data(), "RIFF") || !is_tag(bytes.data() + 8, "WAVE")) {
    return unexpected(std::string("not a RIFF/WAVE file"));
  }
  std::optional<WavFormat> format;
  std::size_t at = 12;
  while (bytes.size() - at >= 8) {
    const std::uint8_t* header = bytes.data() + at;
    const std::uint32_t size = u32(header + 4);
    const std::size_t body = at + 8;
    if (size > bytes.size() - body) return unexpected(std::string("truncated WAV chunk"));
    if (is_tag(header, "fmt ")) {
      // The fields read below end at byte 15 of the chunk; longer format chunks are accepted and
      // the rest is ignored.
      if (size < 16) return unexpected(std::string("WAV format chunk too short"));
      const std::uint16_t tag = u16(bytes.data() + body);
      if (tag != kFormatPcm && tag != kFormatExtensible) {
        return unexpected("unsupported WAV format tag " + std::to_string(tag));
      }
      // Channels sit at offset 2, the sample rate at 4 and the bits per sample at 14. The values
      // are passed on unchecked.
      format = WavFormat{u16(bytes.data() + body + 2), u32(bytes.data() + body + 4), u16(bytes.data() + body + 14)};
    } else if (is_tag(header, "data")) {
      if (!format) return unexpected(std::string("WAV data chunk before the format chunk"));
      // The first data chunk ends the walk, so chunks behind it are not looked at.
      return WavData{*format, bytes.subspan(body, size)};
    }
    at = body + size + (size % 2);  // chunks are padded to even sizes
  }
  // No data chunk turned up; the text tells whether a format chunk was at least seen.
  return unexpected(std::string(format ? "no WAV data chunk" : "no WAV format chunk"));
}

// The channel count is not consulted, so multi-channel samples stay interleaved in the result.
Result<std::vector<float>, std::string> wav_samples_as_float(const WavData& wav) {
  if (wav.format.bits_per_sample != 16) return unexpected(std::string("WAV samples are not 16-bit"));
  if (wav.samples.size() % 2 != 0) return unexpected(std::string("incomplete WAV sample"));
  std::vector<float> samples(wav.samples.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // The cast restores the sign: 0x8000 becomes -32768 and then exactly -1.0, while 32767 stays
    // just below 1.
    const auto value = static_cast<std::int16_t>(u16(wav.samples.data() + 2 * i));
    samples[i] = static_cast<float>(value) * (1.0F / 32768.0F);
  }
  return samples;
}

}  // namespace parlune::audio
