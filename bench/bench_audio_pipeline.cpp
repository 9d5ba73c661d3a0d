// One minute of 48 kHz stereo system audio through the whole front end on one
// thread: mono mixing into the capture ring, reading, resampling to 16 kHz,
// Silero voice activity, the segmenter and WAV encoding. Reports the
// real-time factor, the cost of one 32 ms frame, the share spent inside ONNX
// Runtime, and the pipeline's cost relative to the model alone (goal: 1.5 at
// most).
//
// Then the session's own audio thread at the pace of real audio: the
// in-memory device delivers 48 kHz stereo in 10 ms blocks at wall-clock pace
// and the thread's CPU time is read over a fixed run, beside two floors: the
// voice model alone run offline on the same audio, and the voice model alone
// woken once per 32 ms frame. Goal: audio with no speech costs at most 2 % of
// a core, with no allocation per frame.
#include <benchmark/benchmark.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "audio/capture.h"
#include "audio/fsm.h"
#include "audio/resampler.h"
#include "audio/silero_model.h"
#include "audio/vad.h"
#include "audio/wav.h"
#include "platform/memory/audio_devices.h"
#include "session/runtime/audio_thread.h"
#include "support/noise.h"
#include "support/speech.h"
#include "support/test_app.h"

// Allocations made on the thread being counted: by ONNX Runtime inside a model
// call, or by everything else.
namespace {
enum class Counting { Off, Pipeline, Runtime };
thread_local Counting counting = Counting::Off;
std::atomic<std::uint64_t> pipeline_allocations{0};
std::atomic<std::uint64_t> runtime_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  if (counting == Counting::Pipeline) pipeline_allocations.fetch_add(1, std::memory_order_relaxed);
  if (counting == Counting::Runtime) runtime_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Kept out of line: inlined, the compiler sees free() meet memory from new.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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

constexpr std::size_t kPacedSeconds = 20;
constexpr auto kWarmUp = std::chrono::seconds(2);

double cpu_seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// How often the thread went to sleep of its own accord: its wake-ups.
std::uint64_t voluntary_switches(pid_t tid) {
  std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stoull(line.substr(24));
  }
  return 0;
}

// Audio with no speech in it: quiet pink noise, as a room or a line hums.
std::vector<float> hum(std::size_t seconds) {
  const auto mono = test::pink_noise(seconds * kRate, 0.02f, 99);
  std::vector<float> out;
  out.reserve(mono.size() * kChannels);
  for (float s : mono) out.insert(out.end(), kChannels, s);
  return out;
}

// The voice model on the audio's 16 kHz frames, back to back or one per 32 ms.
struct ModelFloor {
  double offline_share = 0;
  double paced_share = 0;
  double paced_us_per_frame = 0;
};

ModelFloor model_floor(const std::vector<float>& interleaved, SileroVad& vad) {
  std::vector<float> mono;
  for (std::size_t i = 0; i < interleaved.size(); i += kChannels) mono.push_back(interleaved[i]);
  auto resampler = std::move(*create_resampler(kRate));
  std::vector<AudioFrame> frames;
  (void)resample_push(resampler, mono, frames);
  ModelFloor floor;
  std::thread([&] {
    silero_vad_reset(vad);
    const double start = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
    for (const auto& frame : frames) benchmark::DoNotOptimize(silero_vad_predict(vad, frame));
    const double audio_seconds = static_cast<double>(frames.size()) * kFrameMs / 1000;
    floor.offline_share = (cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - start) / audio_seconds;

    silero_vad_reset(vad);
    const std::size_t paced = frames.size() / 4;  // a quarter of the run is enough
    auto wake = Clock::now();
    const double paced_start = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
    for (std::size_t f = 0; f < paced; ++f) {
      wake += std::chrono::milliseconds(kFrameMs);
      std::this_thread::sleep_until(wake);
      benchmark::DoNotOptimize(silero_vad_predict(vad, frames[f]));
    }
    const double paced_cpu = cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - paced_start;
    floor.paced_share = paced_cpu / (static_cast<double>(paced) * kFrameMs / 1000);
    floor.paced_us_per_frame = paced_cpu / static_cast<double>(paced) * 1e6;
  }).join();
  return floor;
}

// The real voice model, counting its frames.
class CountedVoice final : public session::VoiceActivity {
 public:
  CountedVoice(SileroVad vad, std::atomic<std::uint64_t>& frames) : vad_(std::move(vad)), frames_(frames) {}
  Result<float, std::string> predict(std::span<const float> frame) override {
    frames_.fetch_add(1, std::memory_order_relaxed);
    const Counting outside = std::exchange(counting, Counting::Runtime);
    auto p = silero_vad_predict(vad_, frame);
    counting = outside;
    if (!p) return unexpected(vad_error_text(p.error()));
    return *p;
  }
  void reset() override { silero_vad_reset(vad_); }

 private:
  SileroVad vad_;
  std::atomic<std::uint64_t>& frames_;
};

void BM_AudioThreadCpu(benchmark::State& state) {
  const bool speech = state.range(0) != 0;
  const std::vector<float> audio = speech ? interview_audio() : hum(kPacedSeconds);
  auto model = load_silero_vad(silero_model_bytes());
  if (!model) return state.SkipWithError(vad_error_text(model.error()).c_str());
  const ModelFloor floor = model_floor(audio, *model);

  for (auto _ : state) {
    using platform::memory::Direction;
    auto app = std::make_shared<testing::TestApp>();
    auto host = std::make_shared<platform::memory::MemoryAudioHost>();
    platform::memory::DeviceSpec speakers;
    speakers.name = "Speakers";
    speakers.direction = Direction::Output;
    speakers.config = {kRate, kChannels, platform::SampleFormat::F32};
    host->add_device(std::move(speakers));
    auto status = std::make_shared<rt::Guarded<session::SessionStatus>>();
    status->lock()->session_id = "s1";
    auto queue = session::create_audio_queue(64);
    auto [commands, inbox] = session::session_command_channel();
    rt::CancellationToken stop;
    std::atomic<std::uint64_t> frames{0};

    session::AudioThreadContext context{session::SessionEventContext{app, "s1", status},
                                        host,
                                        std::nullopt,
                                        std::nullopt,
                                        false,
                                        std::make_shared<std::atomic<std::uint32_t>>(25000),
                                        stop.child(),
                                        stop,
                                        std::make_shared<std::atomic<bool>>(false),
                                        std::move(queue.sender),
                                        commands,
                                        std::nullopt,
                                        [&]() -> Result<std::unique_ptr<session::VoiceActivity>, std::string> {
                                          auto vad = load_silero_vad(silero_model_bytes());
                                          if (!vad) return unexpected(vad_error_text(vad.error()));
                                          return std::make_unique<CountedVoice>(std::move(*vad), frames);
                                        }};
    std::atomic<pid_t> tid{0};
    std::thread audio_thread([&, context = std::move(context)]() mutable {
      tid = gettid();
      counting = Counting::Pipeline;
      session::AudioLoop(std::move(context)).run();
    });
    clockid_t thread_clock{};
    pthread_getcpuclockid(audio_thread.native_handle(), &thread_clock);
    while (host->open_streams(Direction::Output, "Speakers") == 0) std::this_thread::yield();

    // The device's part: one 10 ms block at a time, at wall-clock pace.
    const std::size_t block = kRate / 100 * kChannels;
    const auto begin = Clock::now();
    double cpu_start = 0, process_start = 0, cpu_end = 0, process_end = 0;
    std::uint64_t frames_start = 0, news_start = 0, runtime_news_start = 0, wakes_start = 0;
    std::uint64_t frames_end = 0, news_end = 0, runtime_news_end = 0, wakes_end = 0;
    const std::size_t warm_blocks = static_cast<std::size_t>(kWarmUp / std::chrono::milliseconds(10));
    const std::size_t blocks = audio.size() / block;
    for (std::size_t b = 0; b < blocks; ++b) {
      std::this_thread::sleep_until(begin + b * std::chrono::milliseconds(10));
      if (b == warm_blocks) {
        cpu_start = cpu_seconds(thread_clock);
        process_start = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
        frames_start = frames;
        news_start = pipeline_allocations;
        runtime_news_start = runtime_allocations;
        wakes_start = voluntary_switches(tid);
      }
      host->deliver(Direction::Output, "Speakers",
                    std::vector<float>(audio.begin() + static_cast<std::ptrdiff_t>(b * block),
                                       audio.begin() + static_cast<std::ptrdiff_t>((b + 1) * block)));
    }
    std::this_thread::sleep_until(begin + blocks * std::chrono::milliseconds(10));
    cpu_end = cpu_seconds(thread_clock);
    process_end = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
    frames_end = frames;
    news_end = pipeline_allocations;
    runtime_news_end = runtime_allocations;
    wakes_end = voluntary_switches(tid);
    stop.cancel();
    audio_thread.join();

    const double seconds = std::chrono::duration<double>(blocks * std::chrono::milliseconds(10) - kWarmUp).count();
    const double frame_count = static_cast<double>(frames_end - frames_start);
    state.counters["audio_thread_share"] = (cpu_end - cpu_start) / seconds;
    state.counters["process_share"] = (process_end - process_start) / seconds;
    state.counters["us_per_frame"] = (cpu_end - cpu_start) / frame_count * 1e6;
    state.counters["wakes_per_frame"] = static_cast<double>(wakes_end - wakes_start) / frame_count;
    state.counters["allocations_per_frame"] = static_cast<double>(news_end - news_start) / frame_count;
    state.counters["runtime_allocations_per_frame"] =
        static_cast<double>(runtime_news_end - runtime_news_start) / frame_count;
    state.counters["floor_model_offline_share"] = floor.offline_share;
    state.counters["floor_model_paced_share"] = floor.paced_share;
    state.counters["floor_model_paced_us_per_frame"] = floor.paced_us_per_frame;
  }
}
// 0: no speech (the goal's case), 1: the interview.
BENCHMARK(BM_AudioThreadCpu)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace parlune::audio

BENCHMARK_MAIN();
