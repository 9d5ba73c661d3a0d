// Brings one source's device-rate mono samples to 512-sample frames at 16 kHz,
// through a band-limited resampler fed fixed 1024-sample blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "audio/frame.h"
#include "base/result.h"

struct soxr;

namespace parlune::audio {

enum class ResampleErrorKind { CreateFailed, ProcessFailed };

struct ResampleError {
  ResampleErrorKind kind;
  std::string detail;  // the resampler's own text
};

std::string resample_error_text(const ResampleError& error);

struct SoxrDeleter {
  void operator()(soxr* resampler) const;
};

struct FrameResampler {
  std::vector<float> input_buffer;               // device-rate samples not yet resampled
  std::vector<float> output_buffer;              // 16 kHz samples not yet cut into frames
  std::unique_ptr<soxr, SoxrDeleter> resampler;  // none at 16 kHz: passthrough
  std::size_t input_block = 0;
  std::uint32_t source_rate = 0;
  std::vector<float> scratch;  // one block's resampled output
};

Result<FrameResampler, ResampleError> create_resampler(std::uint32_t source_rate);

// Appends every whole frame that became available to `frames`, in order; the
// remainder waits for the next push. The resampler's delay is not compensated.
Result<void, ResampleError> resample_push(FrameResampler& resampler, std::span<const float> samples,
                                          std::vector<AudioFrame>& frames);

}  // namespace parlune::audio
