// The practice room's audio costs against their floors: the delivery measures
// of a whole 90 s answer against a bare sum of squares over the same samples;
// one recorder pass of 48 kHz audio (ring read, level, resampling, keeping)
// against the resampler alone; the interviewer's PCM made a WAV against a copy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ai/practice_voice/question_audio.h"
#include "audio/capture.h"
#include "audio/resampler.h"
#include "platform/memory/audio_devices.h"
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

constexpr std::size_t kPassSamples = 4'800;  // a tenth of a second at 48 kHz
constexpr int kPassesPerRound = 10;          // one second: the ring holds five

// What a pass does with the samples it reads; the floor is the resampling
// alone. The device is fed outside the timing, a second at a time.
void RecorderPass48k(benchmark::State& state) {
  using parlune::platform::memory::Direction;
  auto host = std::make_shared<parlune::platform::memory::MemoryAudioHost>();
  host->add_device({"Mic", Direction::Input, {48'000, 1, parlune::platform::SampleFormat::F32}, false, {}, {}, {}, {}});
  auto stream = parlune::audio::open_capture_stream(host, parlune::audio::CaptureKind::Mic, std::string("Mic"));
  auto resampler = parlune::audio::create_resampler(48'000);
  const std::vector<float> second(ninety_seconds().begin(), ninety_seconds().begin() + kPassSamples * kPassesPerRound);
  std::vector<parlune::audio::AudioFrame> frames;
  std::vector<float> kept;
  kept.reserve(90 * 16'000);
  for (auto _ : state) {
    state.PauseTiming();
    host->deliver(Direction::Input, "Mic", second);
    if (kept.size() > 80 * 16'000) kept.clear();
    state.ResumeTiming();
    for (int pass = 0; pass < kPassesPerRound; ++pass) {
      const auto chunk = parlune::audio::read_capture_chunk(*stream, kPassSamples);
      frames.clear();
      (void)parlune::audio::resample_push(*resampler, chunk.samples, frames);
      for (const auto& frame : frames) kept.insert(kept.end(), frame.begin(), frame.end());
      benchmark::DoNotOptimize(chunk.rms);
    }
  }
  state.SetItemsProcessed(state.iterations() * kPassesPerRound);
}
BENCHMARK(RecorderPass48k)->Unit(benchmark::kMicrosecond);

void ResamplerFloor48k(benchmark::State& state) {
  auto resampler = parlune::audio::create_resampler(48'000);
  const std::vector<float> block(ninety_seconds().begin(), ninety_seconds().begin() + kPassSamples);
  std::vector<parlune::audio::AudioFrame> frames;
  for (auto _ : state) {
    for (int pass = 0; pass < kPassesPerRound; ++pass) {
      frames.clear();
      (void)parlune::audio::resample_push(*resampler, block, frames);
      benchmark::DoNotOptimize(frames.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kPassesPerRound);
}
BENCHMARK(ResamplerFloor48k)->Unit(benchmark::kMicrosecond);

const std::string& two_mebibytes() {
  static const std::string pcm(2'097'152, '\x01');
  return pcm;
}

void PcmToWav2MiB(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(parlune::ai::practice_voice::pcm_to_wav(two_mebibytes()));
}
BENCHMARK(PcmToWav2MiB)->Unit(benchmark::kMicrosecond);

void MemcpyFloor2MiB(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::uint8_t> copy(two_mebibytes().size() + 44);
    std::memcpy(copy.data() + 44, two_mebibytes().data(), two_mebibytes().size());
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(MemcpyFloor2MiB)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
