/*
 * Checks the WAV reader against files made by the project's own encoder, either as written or with
 * single header bytes changed. Reading and conversion are separate steps: read_wav finds the
 * format and the data, and wav_samples_as_float then decides whether it can convert them.
 */
#include "audio/wav_reader.h"

#include <gtest/gtest.h>

#include "audio/wav.h"

namespace parlune::audio {
namespace {

// Patches the header in place, low byte first. For channels and bits only the low byte is written,
// so values must stay below 256; the encoder's high bytes are already 0.
std::vector<std::uint8_t> header_with(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
  auto wav = encode_wav(std::vector<float>(4, 0.5F));
  wav[22] = static_cast<std::uint8_t>(channels);
  for (int i = 0; i < 4; ++i) wav[24 + i] = static_cast<std::uint8_t>(rate >> (8 * i));
  wav[34] = static_cast<std::uint8_t>(bits);
  return wav;
}

TEST(WavReader, ReadsTheSegmentsTheEncoderWrites) {
  const std::vector<float> samples = {0.0F, 0.5F, -1.0F, 1.0F};
  const auto bytes = encode_wav(samples);
  auto wav = read_wav(bytes);
  ASSERT_TRUE(wav) << wav.error();
  EXPECT_EQ(wav->format.channels, 1);
  EXPECT_EQ(wav->format.sample_rate, 16000U);
  EXPECT_EQ(wav->format.bits_per_sample, 16);
  auto floats = wav_samples_as_float(*wav);
  ASSERT_TRUE(floats);
  // 32767 and -32767 as written, each times 2^-15.
  EXPECT_EQ(*floats, (std::vector<float>{0.0F, 16383.0F / 32768.0F, -32767.0F / 32768.0F, 32767.0F / 32768.0F}));
}

TEST(WavReader, ReportsTheFormatItFinds) {
  auto stereo = header_with(2, 48000, 16);
  auto wav = read_wav(stereo);
  ASSERT_TRUE(wav);
  EXPECT_EQ(wav->format.channels, 2);
  EXPECT_EQ(wav->format.sample_rate, 48000U);
  // Eight-bit audio is read without an error and refused only at the conversion.
  auto eight_bit = header_with(1, 16000, 8);
  EXPECT_FALSE(wav_samples_as_float(*read_wav(eight_bit)));
}

TEST(WavReader, RefusesMalformedFiles) {
  const auto good = encode_wav(std::vector<float>(8, 0.1F));
  EXPECT_FALSE(read_wav(std::vector<std::uint8_t>{'R', 'I', 'F', 'F'}));
  auto truncated = good;
  // Eight samples make 60 bytes. With 3 cut off, the data chunk still declares 16 bytes but only
  // 13 follow.
  truncated.resize(truncated.size() - 3);
  EXPECT_EQ(read_wav(truncated).error(), "truncated WAV chunk");
  auto not_wave = good;
  not_wave[8] = 'X';
  EXPECT_EQ(read_wav(not_wave).error(), "not a RIFF/WAVE file");
  auto float_format = good;
  float_format[20] = 3;
  EXPECT_EQ(read_wav(float_format).error(), "unsupported WAV format tag 3");
  // The first 36 bytes end right after the format chunk, just before the data tag.
  auto no_data = std::vector<std::uint8_t>(good.begin(), good.begin() + 36);
  EXPECT_EQ(read_wav(no_data).error(), "no WAV data chunk");
}

}  // namespace
}  // namespace parlune::audio
