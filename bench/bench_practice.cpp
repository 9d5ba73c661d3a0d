// The practice room's audio costs against their floors: the delivery measures
// of a whole 90 s answer against a bare sum of squares over the same samples.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "practice/delivery.h"

namespace {

std::vector<float> answer_samples(std::size_t count) {
  std::mt19937 random(7);
  std::normal_distribution<float> noise(0.0f, 0.05f);
  std::vector<float> samples(count);
  for (std::size_t i = 0; i < count; ++i) samples[i] = (i / 16'000) % 3 == 2 ? 0.0f : noise(random);
  return samples;
}

const std::vector<float>& ninety_seconds() {
  static const auto samples = answer_samples(1'440'000);
  return samples;
}

void MeasureDelivery(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(parlune::practice::measure_delivery(ninety_seconds()));
}
BENCHMARK(MeasureDelivery)->Unit(benchmark::kMicrosecond);

void SumOfSquaresFloor(benchmark::State& state) {
  for (auto _ : state) {
    float sum = 0.0f;
    for (float sample : ninety_seconds()) sum += sample * sample;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(SumOfSquaresFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
