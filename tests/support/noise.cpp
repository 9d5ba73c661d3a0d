/*
 * Draws seeded uniform samples for white noise, and runs the same kind of samples through three
 * leaky sums and a final rescale for pink noise.
 */
#include "support/noise.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace parlune::test {

std::vector<float> white_noise(std::size_t count, float peak, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(-peak, peak);
  std::vector<float> out(count);
  for (auto& s : out) s = dist(rng);
  return out;
}

std::vector<float> pink_noise(std::size_t count, float peak, std::uint32_t seed) {
  // Paul Kellet's economy filter over white noise.
  const auto white = white_noise(count, 1.0f, seed);
  std::vector<float> out(count);
  float b0 = 0, b1 = 0, b2 = 0;
  float highest = 0;
  for (std::size_t i = 0; i < count; ++i) {
    b0 = 0.99765f * b0 + white[i] * 0.0990460f;
    b1 = 0.96300f * b1 + white[i] * 0.2965164f;
    b2 = 0.57000f * b2 + white[i] * 1.0526913f;
    out[i] = b0 + b1 + b2 + white[i] * 0.1848f;
    highest = std::max(highest, std::abs(out[i]));
  }
  // Empty or all-zero output has no peak to divide by. With highest 4 and peak 0.5, each sample is
  // multiplied by 0.125.
  if (highest > 0) {
    for (auto& s : out) s *= peak / highest;
  }
  return out;
}

}  // namespace parlune::test
