/*
 * Pins the encoder's output byte by byte: the 44-byte header, the conversion of floats to 16-bit
 * samples, and the duration worked out from the file size. The small readers below decode
 * little-endian fields independently of the code under test.
 */
#include "audio/wav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace parlune::audio {
namespace {

std::uint32_t u32_at(const std::vector<std::uint8_t>& b, std::size_t at) {
  // The top byte is widened to unsigned first, because a byte of 128 or more shifted by 24 does
  // not fit a signed int.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t u16_at(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::int16_t sample_at(const std::vector<std::uint8_t>& b, std::size_t index) {
  return static_cast<std::int16_t>(u16_at(b, kWavHeaderBytes + 2 * index));
}
std::string tag_at(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::string(reinterpret_cast<const char*>(b.data() + at), 4);
}

// 16000 samples of 2 bytes are 32000 data bytes, 32044 with the header. The RIFF size leaves out
// its own first 8 bytes, hence 32036.
TEST(Wav, HeaderDescribesSixteenKilohertzMonoPcm) {
  const auto wav = encode_wav(std::vector<float>(16000, 0.25f));
  ASSERT_EQ(wav.size(), 32044u);
  EXPECT_EQ(tag_at(wav, 0), "RIFF");
  EXPECT_EQ(u32_at(wav, 4), 32036u);
  EXPECT_EQ(tag_at(wav, 8), "WAVE");
  EXPECT_EQ(tag_at(wav, 12), "fmt ");
  EXPECT_EQ(u32_at(wav, 16), 16u);
  EXPECT_EQ(u16_at(wav, 20), 1u);
  EXPECT_EQ(u16_at(wav, 22), 1u);
  EXPECT_EQ(u32_at(wav, 24), 16000u);
  EXPECT_EQ(u32_at(wav, 28), 32000u);
  EXPECT_EQ(u16_at(wav, 32), 2u);
  EXPECT_EQ(u16_at(wav, 34), 16u);
  EXPECT_EQ(tag_at(wav, 36), "data");
  EXPECT_EQ(u32_at(wav, 40), 32000u);
  EXPECT_EQ(wav_ms(wav), 1000u);
}

TEST(Wav, EmptySegmentIsHeaderOnly) {
  const auto wav = encode_wav({});
  ASSERT_EQ(wav.size(), 44u);
  EXPECT_EQ(u32_at(wav, 4), 36u);
  EXPECT_EQ(u32_at(wav, 40), 0u);
  EXPECT_EQ(wav_ms(wav), 0u);
}

TEST(Wav, SamplesAreClampedScaledAndTruncated) {
  const std::vector<float> in{1.0f, -1.0f, 0.99999f, 2.5f, -7.0f, std::numeric_limits<float>::quiet_NaN(),
                              0.5f, -0.5f, 0.0f};
  // The scale is 32767 and fractions are dropped toward zero: 0.99999 gives 32766.67 and so 32766,
  // and -0.5 gives -16383. Values outside -1 to 1 are clamped first, and NaN becomes 0.
  const std::vector<std::int16_t> expected{32767, -32767, 32766, 32767, -32767, 0, 16383, -16383, 0};
  const auto wav = encode_wav(in);
  for (std::size_t i = 0; i < in.size(); ++i) EXPECT_EQ(sample_at(wav, i), expected[i]) << "sample " << i;
}

// One millisecond is 32 bytes, so 31 data bytes count as 0 ms and 64 as 2 ms. A buffer shorter
// than the header gives 0 instead of wrapping below zero.
TEST(Wav, LengthComesFromTheByteCount) {
  EXPECT_EQ(wav_ms(std::vector<std::uint8_t>(43)), 0u);
  EXPECT_EQ(wav_ms(std::vector<std::uint8_t>(44 + 31)), 0u);
  EXPECT_EQ(wav_ms(std::vector<std::uint8_t>(44 + 64)), 2u);
}

}  // namespace
}  // namespace parlune::audio
