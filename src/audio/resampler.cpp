#include "audio/resampler.h"

#include <soxr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>

namespace parlune::audio {
namespace {

// Output room for a push of this many samples without a second call.
constexpr std::size_t kPushSamples = 8192;

ResampleError process_failed(const char* text) { return {ResampleErrorKind::ProcessFailed, text}; }

// Small transforms: the filter releases its output about every 9 ms rather
// than every 30 ms (at 48 kHz), the same filter's output to rounding.
soxr* make_soxr(std::uint32_t source_rate, soxr_error_t& error) {
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  runtime.log2_large_dft_size = 10;
  return soxr_create(source_rate, kPipelineRate, 1, &error, &io, &quality, &runtime);
}

// The filter's lag behind its input, in 16 kHz samples, read off a throwaway
// copy at its first output: right after an output the lag is at its least.
double measured_filter_delay(std::uint32_t source_rate) {
  soxr_error_t error = nullptr;
  std::unique_ptr<soxr, SoxrDeleter> probe(make_soxr(source_rate, error));
  if (error != nullptr || !probe) return 0;
  const float zero = 0;
  std::array<float, 4096> out{};
  for (std::size_t fed = 1; fed <= source_rate; ++fed) {
    std::size_t used = 0;
    std::size_t produced = 0;
    if (soxr_process(probe.get(), &zero, 1, &used, out.data(), out.size(), &produced) != nullptr) return 0;
    if (produced > 0) return static_cast<double>(fed) * kPipelineRate / source_rate - static_cast<double>(produced);
  }
  return 0;
}

// The lag depends on the rate alone, so each rate is measured once.
double filter_delay(std::uint32_t source_rate) {
  static std::mutex mutex;
  static std::map<std::uint32_t, double> by_rate;
  std::lock_guard lock(mutex);
  auto [at, inserted] = by_rate.try_emplace(source_rate, 0.0);
  if (inserted) at->second = measured_filter_delay(source_rate);
  return at->second;
}

// Cuts `output` after the held partial frame into whole frames; the rest is held.
void cut_frames(FrameResampler& r, std::span<const float> output, std::vector<AudioFrame>& frames) {
  r.produced += output.size();
  std::vector<float>& held = r.output_buffer;
  if (!held.empty()) {
    const std::size_t taken = std::min(kFrameSamples - held.size(), output.size());
    held.insert(held.end(), output.begin(), output.begin() + static_cast<std::ptrdiff_t>(taken));
    output = output.subspan(taken);
    if (held.size() < kFrameSamples) return;
    AudioFrame& frame = frames.emplace_back();
    std::copy(held.begin(), held.end(), frame.begin());
    held.clear();
  }
  while (output.size() >= kFrameSamples) {
    AudioFrame& frame = frames.emplace_back();
    std::copy_n(output.begin(), kFrameSamples, frame.begin());
    output = output.subspan(kFrameSamples);
  }
  held.assign(output.begin(), output.end());
}

}  // namespace

std::string resample_error_text(const ResampleError& error) {
  switch (error.kind) {
    case ResampleErrorKind::CreateFailed: return "failed to create resampler: " + error.detail;
    case ResampleErrorKind::ProcessFailed: return "resampling processing failed: " + error.detail;
  }
  return error.detail;
}

void SoxrDeleter::operator()(soxr* resampler) const { soxr_delete(resampler); }

Result<FrameResampler, ResampleError> create_resampler(std::uint32_t source_rate) {
  FrameResampler r;
  r.source_rate = source_rate;
  r.output_buffer.reserve(kFrameSamples);
  if (source_rate == kPipelineRate) return r;
  soxr_error_t error = nullptr;
  r.resampler.reset(make_soxr(source_rate, error));
  if (error != nullptr || !r.resampler) {
    return unexpected(ResampleError{ResampleErrorKind::CreateFailed, soxr_strerror(error)});
  }
  r.filter_delay = filter_delay(source_rate);
  // A push's output plus what the filter releases with it.
  r.scratch.resize(kPushSamples * kPipelineRate / source_rate + 4 * kFrameSamples);
  return r;
}

Result<void, ResampleError> resample_push(FrameResampler& r, std::span<const float> samples,
                                          std::vector<AudioFrame>& frames) {
  if (samples.empty()) return {};
  r.fed += samples.size();
  if (!r.resampler) {
    cut_frames(r, samples, frames);
    return {};
  }
  // Every sample goes in at once; a call takes less only when the output room is full.
  while (!samples.empty()) {
    std::size_t used = 0;
    std::size_t produced = 0;
    const soxr_error_t error = soxr_process(r.resampler.get(), samples.data(), samples.size(), &used, r.scratch.data(),
                                            r.scratch.size(), &produced);
    if (error != nullptr) return unexpected(process_failed(error));
    cut_frames(r, std::span<const float>(r.scratch.data(), produced), frames);
    if (used == 0 && produced == 0) return unexpected(process_failed("the resampler took no input"));
    samples = samples.subspan(used);
  }
  return {};
}

std::size_t samples_until_frame(const FrameResampler& r) {
  const std::size_t missing = kFrameSamples - r.output_buffer.size();
  if (!r.resampler) return missing;
  // The filter's output stays one sample short of its lag at most (a rate
  // that does not divide 16 kHz moves the lag by a fraction).
  const double frame_end = static_cast<double>(r.produced + missing) + std::max(r.filter_delay - 1.0, 0.0);
  const auto needed = static_cast<std::uint64_t>(std::ceil(frame_end * r.source_rate / kPipelineRate));
  return needed > r.fed ? static_cast<std::size_t>(needed - r.fed) : 1;
}

}  // namespace parlune::audio
