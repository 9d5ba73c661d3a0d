// One minute of 48 kHz stereo system audio through the whole front end on one
// thread: mono mixing into the capture ring, reading, resampling to 16 kHz,
// Silero voice activity, the segmenter and WAV encoding. Reports the
// real-time factor, the cost of one 32 ms frame, the share spent inside ONNX
// Runtime, and the pipeline's cost relative to the model alone (goal: 1.5 at
// most).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "audio/capture.h"
#include "audio/fsm.h"
#include "audio/resampler.h"
#include "audio/silero_model.h"
#include "audio/vad.h"
#include "audio/wav.h"
#include "support/speech.h"

namespace parlune::audio {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kRate = 48000;
constexpr std::uint16_t kChannels = 2;
constexpr std::size_t kSeconds = 60;

// Interview-like audio: spoken sentences with pauses between them.
std::vector<float> interview_audio() {
  const char* sentences[] = {
      "Tell me about a project you are proud of.",
      "I rebuilt the billing service and cut the failed payments by half.",
      "How did you handle the migration of the existing customers?",
      "We moved them in small batches and kept both systems running for a month.",
  };
  std::vector<float> out;
  out.reserve(kSeconds * kRate * kChannels);
  for (std::size_t i = 0; out.size() < kSeconds * kRate * kChannels; ++i) {
    for (std::int16_t s : test::spoken_samples(sentences[i % 4], kRate, kChannels)) {
      out.push_back(static_cast<float>(s) / 32768.0f);
    }
    out.insert(out.end(), kRate * kChannels, 0.0f);  // one second between turns
  }
  out.resize(kSeconds * kRate * kChannels);
  return out;
}

// A capture stream without a device: the benchmark plays the device's part
// by calling the data callback itself.
struct BenchStream {
  CaptureStream stream;
  SampleRingWriter writer;
};

BenchStream bench_stream() {
  auto [writer, reader] = make_sample_ring(ring_capacity_for(kRate));
  CaptureStream stream{.stream = nullptr,
                       .device_name = "bench",
                       .gap_interval = std::chrono::milliseconds(32),
                       .last_data_at = Clock::now(),
                       .reconnect = ReconnectIdle{},
                       .ring = std::move(reader),
                       .failed = std::make_shared<std::atomic<bool>>(false),
                       .sample_rate = kRate,
                       .channels = kChannels,
                       .kind = CaptureKind::Loopback,
                       .host = nullptr,
                       .read_buffer = {}};
  return {std::move(stream), std::move(writer)};
}

void BM_AudioPipeline(benchmark::State& state) {
  const std::vector<float> audio = interview_audio();
  auto vad = load_silero_vad(silero_model_bytes());
  if (!vad) {
    state.SkipWithError(vad_error_text(vad.error()).c_str());
    return;
  }
  const std::size_t block = kRate / 100 * kChannels;  // the device delivers every 10 ms
  const std::size_t read_max = std::max<std::size_t>(512, kRate / 50);

  Clock::duration total{};
  Clock::duration in_model{};
  std::size_t frames_seen = 0;
  std::size_t segments = 0;
  for (auto _ : state) {
    auto [stream, writer] = bench_stream();
    auto resampler = std::move(*create_resampler(kRate));
    auto fsm = speech_fsm_new();
    silero_vad_reset(*vad);
    std::vector<AudioFrame> frames;
    frames.reserve(64);

    const auto start = Clock::now();
    for (std::size_t at = 0; at < audio.size(); at += block) {
      capture_data_callback(std::span<const float>(audio).subspan(at, std::min(block, audio.size() - at)), kChannels,
                            writer);
      const auto chunk = read_capture_chunk(stream, read_max);
      frames.clear();
      if (!resample_push(resampler, chunk.samples, frames)) state.SkipWithError("resampling failed");
      for (const auto& frame : frames) {
        const auto before = Clock::now();
        const auto p = silero_vad_predict(*vad, frame);
        in_model += Clock::now() - before;
        if (!p) state.SkipWithError("inference failed");
        auto event = speech_fsm_step(fsm, frame, *p);
        if (event && std::holds_alternative<SpeechSegment>(*event)) {
          benchmark::DoNotOptimize(encode_wav(std::get<SpeechSegment>(*event).samples));
          ++segments;
        }
        ++frames_seen;
      }
    }
    total += Clock::now() - start;
  }

  const double runs = static_cast<double>(state.iterations());
  const double seconds = std::chrono::duration<double>(total).count() / runs;
  const double model_seconds = std::chrono::duration<double>(in_model).count() / runs;
  const double frames = static_cast<double>(frames_seen) / runs;
  state.counters["realtime_factor"] = seconds / kSeconds;
  state.counters["us_per_frame"] = seconds / frames * 1e6;
  state.counters["model_us_per_frame"] = model_seconds / frames * 1e6;
  state.counters["onnx_share"] = model_seconds / seconds;
  state.counters["pipeline_vs_model"] = seconds / model_seconds;
  state.counters["segments"] = static_cast<double>(segments) / runs;
}

BENCHMARK(BM_AudioPipeline)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace parlune::audio

BENCHMARK_MAIN();
