// Reproducible noise for audio tests: the same seed gives the same samples.
#pragma once

#include <cstdint>
#include <vector>

namespace parlune::test {

// Uniform white noise in [-peak, peak].
std::vector<float> white_noise(std::size_t count, float peak, std::uint32_t seed);

// Pink (1/f) noise scaled so that its peak is about `peak`.
std::vector<float> pink_noise(std::size_t count, float peak, std::uint32_t seed);

}  // namespace parlune::test
