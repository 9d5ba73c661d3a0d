/*
 * Runs the Silero voice model from its embedded bytes and checks how it loads, what it accepts and
 * what it scores. Each prediction changes the state the next one starts from, so the tests load
 * their own sessions and call the reset where a known start matters. Failures come back as error
 * values with a kind and a text, and both are compared.
 */
#include "audio/vad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "audio/silero_model.h"
#include "support/noise.h"

namespace parlune::audio {
namespace {

TEST(SileroVad, EmbeddedModelIsTheV5Release) {
  EXPECT_EQ(silero_model_bytes().size(), 2327524u);
  auto vad = load_silero_vad(silero_model_bytes());
  ASSERT_TRUE(vad.has_value()) << vad_error_text(vad.error());
}

// 480 samples are 30 ms at 16 kHz, a plausible frame size elsewhere; this model takes 512 (32 ms)
// and nothing is padded or cut to fit.
TEST(SileroVad, RefusesFramesOfAnotherLength) {
  auto vad = load_silero_vad(silero_model_bytes());
  ASSERT_TRUE(vad.has_value());
  auto p = silero_vad_predict(*vad, std::vector<float>(480));
  ASSERT_FALSE(p.has_value());
  EXPECT_EQ(p.error().kind, VadErrorKind::FrameLength);
  EXPECT_EQ(vad_error_text(p.error()), "invalid input frame length: expected 512, got 480");
}

// The first two scores come from a fresh session. Twenty loud frames then move the state away, and
// after the reset the same two inputs must give exactly the same floats.
TEST(SileroVad, ResetReturnsToTheStartCondition) {
  auto vad = load_silero_vad(silero_model_bytes());
  ASSERT_TRUE(vad.has_value());
  const auto a = test::white_noise(kFrameSamples, 0.2f, 7);
  const auto b = test::white_noise(kFrameSamples, 0.2f, 8);
  const float first = *silero_vad_predict(*vad, a);
  const float second = *silero_vad_predict(*vad, b);
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(silero_vad_predict(*vad, test::white_noise(kFrameSamples, 0.5f, i)));
  EXPECT_NE(*silero_vad_predict(*vad, a), first);  // the state carries history

  silero_vad_reset(*vad);
  EXPECT_EQ(*silero_vad_predict(*vad, a), first);
  // The second score depends on the state the first frame left, so it shows that the history
  // builds up again in the same way.
  EXPECT_EQ(*silero_vad_predict(*vad, b), second);
}

TEST(SileroVad, SilenceAndNoiseStayBelowTheStartThreshold) {
  auto vad = load_silero_vad(silero_model_bytes());
  ASSERT_TRUE(vad.has_value());
  struct Signal {
    const char* name;
    std::vector<float> samples;
  };
  // 80000 samples make 156 whole frames of 512; the 128 left over are not scored.
  const std::size_t five_seconds = 5 * kPipelineRate;
  const std::vector<Signal> signals{
      {"silence", std::vector<float>(five_seconds, 0.0f)},       {"white", test::white_noise(five_seconds, 0.1f, 42)},
      {"loud white", test::white_noise(five_seconds, 0.5f, 43)}, {"pink", test::pink_noise(five_seconds, 0.1f, 44)},
      {"loud pink", test::pink_noise(five_seconds, 0.5f, 45)},
  };
  for (const auto& s : signals) {
    // Without the reset the score of one signal would depend on the signal before it.
    silero_vad_reset(*vad);
    float highest = 0.0f;
    for (std::size_t at = 0; at + kFrameSamples <= s.samples.size(); at += kFrameSamples) {
      auto p = silero_vad_predict(*vad, std::span<const float>(s.samples).subspan(at, kFrameSamples));
      ASSERT_TRUE(p.has_value()) << vad_error_text(p.error());
      highest = std::max(highest, *p);
    }
    EXPECT_LT(highest, 0.5f) << s.name;
  }
}

// Renames the model's `sr` input (both places the name occurs), leaving a
// model that loads but breaks the contract.
std::vector<std::byte> model_without_rate_input() {
  auto bytes = silero_model_bytes();
  std::vector<std::byte> copy(bytes.begin(), bytes.end());
  // The 2 is the length byte protobuf puts before a two-letter string, so longer names that
  // contain these letters do not match.
  const std::byte pattern[] = {std::byte{2}, std::byte{'s'}, std::byte{'r'}};
  int renamed = 0;
  for (auto it = copy.begin(); (it = std::search(it, copy.end(), std::begin(pattern), std::end(pattern))) != copy.end();
       ++it) {
    // Overwriting one letter keeps the string's length, so the lengths stored around it still hold
    // and the model still parses.
    it[2] = std::byte{'x'};
    ++renamed;
  }
  EXPECT_EQ(renamed, 2);
  return copy;
}

TEST(SileroVad, ModelWithoutTheRateInputIsRefused) {
  auto vad = load_silero_vad(model_without_rate_input());
  ASSERT_FALSE(vad.has_value());
  EXPECT_EQ(vad.error().kind, VadErrorKind::ModelStructure);
  EXPECT_EQ(vad_error_text(vad.error()), "invalid model structure: missing expected input/output `sr`");
}

TEST(SileroVad, CorruptModelBytesFailTheSession) {
  auto bytes = silero_model_bytes();
  std::vector<std::byte> truncated(bytes.begin(), bytes.begin() + 4096);
  std::vector<std::byte> garbage(4096, std::byte{0x5a});
  for (const auto& model : {truncated, garbage}) {
    auto vad = load_silero_vad(model);
    ASSERT_FALSE(vad.has_value());
    EXPECT_EQ(vad.error().kind, VadErrorKind::InitSession);
    const std::string text = vad_error_text(vad.error());
    EXPECT_EQ(text.rfind("failed to initialize ONNX session: ", 0), 0u) << text;
    // The text must go on after the prefix, so the reason for the failure has to be in it.
    EXPECT_GT(text.size(), std::string("failed to initialize ONNX session: ").size()) << text;
  }
}

}  // namespace
}  // namespace parlune::audio
