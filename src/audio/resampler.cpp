#include "audio/resampler.h"

#include <soxr.h>

#include <algorithm>

namespace parlune::audio {
namespace {

constexpr std::size_t kInputBlock = 1024;
// Samples kept ready so that a push up to one capture read never reallocates.
constexpr std::size_t kBufferReserve = 16384;

ResampleError process_failed(const char* text) { return {ResampleErrorKind::ProcessFailed, text}; }

// Moves whole frames off the front of the 16 kHz buffer.
void cut_frames(std::vector<float>& output, std::vector<AudioFrame>& frames) {
  std::size_t taken = 0;
  while (output.size() - taken >= kFrameSamples) {
    AudioFrame& frame = frames.emplace_back();
    std::copy_n(output.begin() + static_cast<std::ptrdiff_t>(taken), kFrameSamples, frame.begin());
    taken += kFrameSamples;
  }
  output.erase(output.begin(), output.begin() + static_cast<std::ptrdiff_t>(taken));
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
  r.output_buffer.reserve(kBufferReserve);
  if (source_rate == kPipelineRate) {
    r.input_block = kFrameSamples;
    return r;
  }
  soxr_error_t error = nullptr;
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  r.resampler.reset(soxr_create(source_rate, kPipelineRate, 1, &error, &io, &quality, &runtime));
  if (error != nullptr || !r.resampler) {
    return unexpected(ResampleError{ResampleErrorKind::CreateFailed, soxr_strerror(error)});
  }
  r.input_block = kInputBlock;
  r.input_buffer.reserve(kBufferReserve);
  // One block's output plus room for what the filter releases late.
  r.scratch.resize(kInputBlock * kPipelineRate / source_rate + 2 * kFrameSamples);
  return r;
}

Result<void, ResampleError> resample_push(FrameResampler& r, std::span<const float> samples,
                                          std::vector<AudioFrame>& frames) {
  if (samples.empty()) return {};
  if (!r.resampler) {
    r.output_buffer.insert(r.output_buffer.end(), samples.begin(), samples.end());
    cut_frames(r.output_buffer, frames);
    return {};
  }

  r.input_buffer.insert(r.input_buffer.end(), samples.begin(), samples.end());
  std::size_t consumed = 0;
  const char* failure = nullptr;
  while (r.input_buffer.size() - consumed >= r.input_block) {
    const float* block = r.input_buffer.data() + consumed;
    consumed += r.input_block;
    std::size_t used = 0;
    std::size_t produced = 0;
    const soxr_error_t error =
        soxr_process(r.resampler.get(), block, r.input_block, &used, r.scratch.data(), r.scratch.size(), &produced);
    if (error != nullptr) {
      failure = error;
      break;
    }
    r.output_buffer.insert(r.output_buffer.end(), r.scratch.begin(),
                           r.scratch.begin() + static_cast<std::ptrdiff_t>(produced));
  }
  r.input_buffer.erase(r.input_buffer.begin(), r.input_buffer.begin() + static_cast<std::ptrdiff_t>(consumed));
  if (failure != nullptr) return unexpected(process_failed(failure));
  cut_frames(r.output_buffer, frames);
  return {};
}

}  // namespace parlune::audio
