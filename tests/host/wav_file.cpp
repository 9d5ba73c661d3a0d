/*
 * Reads a WAV file held in memory into a stream configuration and typed samples. It walks the RIFF
 * chunks once, remembering where the format and the data lie, and interprets them only after the
 * walk, so their order in the file does not matter. Each failed check returns a short reason.
 */
#include "wav_file.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace parlune::host {
namespace {

// Builds the value from the highest byte down: 80 3E 00 00 gives 0x3E80, which is 16000. The
// caller makes sure that four bytes are there.
std::uint32_t le32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

std::uint16_t le16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// Bytes that do not fill a whole sample are dropped: 5 bytes give two 16-bit samples. Copying
// avoids reading the view through a pointer that may not be aligned.
template <class T>
std::vector<T> copy_samples(std::string_view data) {
  std::vector<T> samples(data.size() / sizeof(T));
  std::memcpy(samples.data(), data.data(), samples.size() * sizeof(T));
  return samples;
}

}  // namespace

Result<WavAudio, std::string> read_wav(std::string_view bytes) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
    return unexpected(std::string("not a RIFF/WAVE file"));
  }
  std::optional<std::string_view> format;
  std::optional<std::string_view> data;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const auto id = bytes.substr(at, 4);
    const std::size_t size = le32(bytes, at + 4);
    // A size that runs past the end is cut to the bytes present, so a truncated file still gives
    // the samples it has.
    const auto body = bytes.substr(at + 8, std::min(size, bytes.size() - at - 8));
    if (id == "fmt ") format = body;
    if (id == "data") data = body;
    // RIFF pads chunks to an even length: a chunk of 5 bytes moves the position by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  // The last field read below, the bits per sample, ends at byte 16.
  if (!format || format->size() < 16) return unexpected(std::string("missing fmt chunk"));
  if (!data) return unexpected(std::string("missing data chunk"));

  const auto tag = le16(*format, 0);
  const auto channels = le16(*format, 2);
  const auto rate = le32(*format, 4);
  const auto bits = le16(*format, 14);
  if (channels == 0 || rate == 0) return unexpected(std::string("zero channels or sample rate"));

  WavAudio audio;
  audio.config.sample_rate = rate;
  audio.config.channels = channels;
  // Tag 1 is integer PCM and tag 3 is IEEE float. Both the tag and the width must match, so 24-bit
  // PCM is refused.
  if (tag == 1 && bits == 16) {
    audio.config.format = platform::SampleFormat::I16;
    audio.samples = copy_samples<std::int16_t>(*data);
  } else if (tag == 3 && bits == 32) {
    audio.config.format = platform::SampleFormat::F32;
    audio.samples = copy_samples<float>(*data);
  } else {
    return unexpected(std::string("only 16-bit PCM and 32-bit float WAV files are supported"));
  }
  return audio;
}

}  // namespace parlune::host
