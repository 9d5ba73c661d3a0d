/*
 * Builds a complete WAV segment in memory from float samples and keeps its header consistent with
 * its size. The encoder writes the fixed header fields, leaves both length fields to the same
 * function that callers use after appending data, then converts the samples behind the header.
 */
#include "audio/wav.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/frame.h"

namespace parlune::audio {
namespace {

// Writes the low byte first, as WAV requires, whatever the byte order of the machine.
void put_u16(std::uint8_t* at, std::uint16_t v) {
  at[0] = static_cast<std::uint8_t>(v);
  at[1] = static_cast<std::uint8_t>(v >> 8);
}

void put_u32(std::uint8_t* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Copies four characters; the array's fifth is the string's terminating zero.
void put_tag(std::uint8_t* at, const char (&tag)[5]) { std::copy_n(tag, 4, at); }

// Lengths beyond 4 GiB cannot be written; they saturate like the reader does.
std::uint32_t saturate_u32(std::size_t v) {
  return static_cast<std::uint32_t>(std::min<std::size_t>(v, std::numeric_limits<std::uint32_t>::max()));
}

std::int16_t to_pcm16(float x) {
  // Tested first because `std::clamp` would let NaN through, and converting NaN to an integer is
  // undefined.
  if (std::isnan(x)) return 0;
  // 0.5 gives 16383.5 and so 16383; -1 gives -32767, so -32768 is never written.
  return static_cast<std::int16_t>(std::clamp(x, -1.0f, 1.0f) * 32767.0f);
}

}  // namespace

std::vector<std::uint8_t> encode_wav(std::span<const float> samples) {
  std::vector<std::uint8_t> wav(kWavHeaderBytes + 2 * samples.size());
  std::uint8_t* h = wav.data();
  put_tag(h + 0, "RIFF");
  put_tag(h + 8, "WAVE");
  put_tag(h + 12, "fmt ");
  put_u32(h + 16, 16);
  put_u16(h + 20, 1);  // integer PCM
  put_u16(h + 22, 1);  // mono
  put_u32(h + 24, kPipelineRate);
  // Bytes per second: 16000 samples of two bytes, 32000.
  put_u32(h + 28, kPipelineRate * 2);
  put_u16(h + 32, 2);
  put_u16(h + 34, 16);
  put_tag(h + 36, "data");
  patch_wav_lengths(wav);

  std::uint8_t* out = h + kWavHeaderBytes;
  for (float x : samples) {
    put_u16(out, static_cast<std::uint16_t>(to_pcm16(x)));
    out += 2;
  }
  return wav;
}

std::uint32_t wav_ms(std::span<const std::uint8_t> wav) {
  if (wav.size() < kWavHeaderBytes) return 0;
  return saturate_u32((wav.size() - kWavHeaderBytes) / 32);
}

// Needs at least the 44 header bytes. With 512 samples the segment is 1068 bytes, so the field at
// 4 gets 1060 and the one at 40 gets 1024.
void patch_wav_lengths(std::span<std::uint8_t> wav) {
  put_u32(wav.data() + 4, saturate_u32(wav.size() - 8));
  put_u32(wav.data() + 40, saturate_u32(wav.size() - kWavHeaderBytes));
}

}  // namespace parlune::audio
