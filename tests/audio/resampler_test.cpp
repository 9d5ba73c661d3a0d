#include "audio/resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace parlune::audio {
namespace {

std::vector<float> tone(double hz, std::uint32_t rate, std::size_t count, float amplitude = 0.5f) {
  std::vector<float> out(count);
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
  }
  return out;
}

// Every pushed sample reaches the filter at once: a frame comes out as soon as
// the filter has seen the input it needs, whatever the pieces the input came
// in, and the same frames come out as from the whole input in one push. The
// samples asked for reach the end of the filter's block that lets the frame
// out, so a reader woken at that count is woken once per frame; at a rate that
// does not divide 16 kHz now and then twice, the second time at the next block.
TEST(FrameResampler, AFrameComesOutAsSoonAsItsInputIsIn) {
  for (const std::uint32_t rate : {48000u, 44100u, 8000u, 96000u, 22050u, 32000u}) {
    SCOPED_TRACE(rate);
    const auto in = tone(440, rate, rate);
    auto whole = create_resampler(rate);
    ASSERT_TRUE(whole.has_value());
    std::vector<AudioFrame> expected;
    ASSERT_TRUE(resample_push(*whole, in, expected));

    auto r = create_resampler(rate);
    ASSERT_TRUE(r.has_value());
    std::vector<AudioFrame> frames;
    std::size_t at = 0;
    std::size_t second_wakes = 0;
    while (frames.size() < expected.size()) {
      const std::size_t before = frames.size();
      std::size_t wakes = 0;
      while (frames.size() == before) {
        // Less than the samples asked for never gives a frame.
        const std::size_t asked = samples_until_frame(*r);
        ASSERT_GE(asked, 1u);
        ASSERT_LE(at + asked, in.size());
        ASSERT_TRUE(resample_push(*r, std::span<const float>(in).subspan(at, asked - 1), frames));
        ASSERT_EQ(frames.size(), before) << "a frame before the samples asked for";
        ASSERT_TRUE(resample_push(*r, std::span<const float>(in).subspan(at + asked - 1, 1), frames));
        at += asked;
        ++wakes;
      }
      ASSERT_LE(wakes, 2u) << "frame " << before;
      if (wakes == 2) ++second_wakes;
    }
    const bool divides = rate % kPipelineRate == 0 || kPipelineRate % rate == 0;
    EXPECT_LE(second_wakes, divides ? 0 : expected.size() / 10);
    ASSERT_EQ(frames.size(), expected.size());
    for (std::size_t f = 0; f < frames.size(); ++f) EXPECT_EQ(frames[f], expected[f]) << "frame " << f;
  }
}

TEST(FrameResampler, PassesSixteenKilohertzThrough) {
  auto r = create_resampler(16000);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->resampler, nullptr);
  std::vector<float> in(1000);
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<float>(i);
  std::vector<AudioFrame> frames;
  ASSERT_TRUE(resample_push(*r, in, frames));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0][511], 511.0f);
  EXPECT_EQ(r->output_buffer.size(), 488u);
  ASSERT_TRUE(resample_push(*r, std::vector<float>(24, -1.0f), frames));
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1][0], 512.0f);
  EXPECT_EQ(frames[1][511], -1.0f);
  ASSERT_TRUE(resample_push(*r, {}, frames));
  EXPECT_EQ(frames.size(), 2u);
}

// The resampled signal keeps its pitch and loudness: a 1 kHz tone at any
// common device rate comes out as a 1 kHz tone at 16 kHz.
TEST(FrameResampler, KeepsPitchAndLevelAtCommonRates) {
  for (std::uint32_t rate : {8000u, 22050u, 44100u, 48000u, 96000u}) {
    auto r = create_resampler(rate);
    ASSERT_TRUE(r.has_value()) << rate;
    std::vector<AudioFrame> frames;
    const auto in = tone(1000, rate, rate);  // one second, pushed in 10 ms reads
    for (std::size_t at = 0; at < in.size(); at += rate / 100) {
      const std::size_t n = std::min<std::size_t>(rate / 100, in.size() - at);
      ASSERT_TRUE(resample_push(*r, std::span<const float>(in).subspan(at, n), frames));
    }
    // Nearly a second of output, less the unfilled last block and what the filter still holds.
    EXPECT_GE(frames.size(), 24u) << rate;
    EXPECT_LE(frames.size(), 31u) << rate;

    // Correlate the steady middle with 1 kHz at 16 kHz.
    double re = 0, im = 0, energy = 0;
    std::size_t n = 0;
    for (std::size_t f = 8; f < frames.size() - 4; ++f) {
      for (float s : frames[f]) {
        const double phase = 2.0 * std::numbers::pi * 1000.0 * static_cast<double>(n++) / 16000.0;
        re += s * std::cos(phase);
        im += s * std::sin(phase);
        energy += static_cast<double>(s) * s;
      }
    }
    const double amplitude = 2.0 * std::hypot(re, im) / static_cast<double>(n);
    EXPECT_NEAR(amplitude, 0.5, 0.01) << rate;
    EXPECT_NEAR(energy / static_cast<double>(n), 0.125, 0.005) << rate;  // nothing but the tone
  }
}

TEST(FrameResampler, RefusesARateItCannotResample) {
  auto r = create_resampler(0);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().kind, ResampleErrorKind::CreateFailed);
  EXPECT_EQ(resample_error_text(r.error()).rfind("failed to create resampler: ", 0), 0u);
}

}  // namespace
}  // namespace parlune::audio
