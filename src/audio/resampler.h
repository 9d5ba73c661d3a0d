// Brings one source's device-rate mono samples to 512-sample frames at 16 kHz,
// through a band-limited resampler that takes every sample as it is pushed, so
// that a frame comes out as soon as the filter has seen enough input for it.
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
  std::vector<float> output_buffer;              // 16 kHz samples not yet cut into a frame: fewer than 512
  std::unique_ptr<soxr, SoxrDeleter> resampler;  // none at 16 kHz: passthrough
  std::uint32_t source_rate = 0;
  double filter_delay = 0;     // 16 kHz samples the filter holds back behind its input
  std::uint64_t fed = 0;       // device-rate samples pushed so far
  std::uint64_t produced = 0;  // 16 kHz samples that came out so far
  std::vector<float> scratch;  // one push's resampled output
  // The filter lets its output out in blocks, when `fed` reaches first_release
  // + k * release_step; both 0 when unknown.
  std::uint64_t first_release = 0;
  std::uint64_t release_step = 0;
};

Result<FrameResampler, ResampleError> create_resampler(std::uint32_t source_rate);

// Appends every whole frame that became available to `frames`, in order; the
// remainder waits for the next push. The resampler's delay is not compensated.
// No allocation once `frames` has room and the push is no longer than the
// longest one before.
Result<void, ResampleError> resample_push(FrameResampler& resampler, std::span<const float> samples,
                                          std::vector<AudioFrame>& frames);

// Device-rate samples still to push before the next frame can come out (at
// least 1): up to the end of the filter's block that lets it out. Never more
// than needed; at a rate that does not divide 16 kHz a push of that many may
// rarely come up one sample short, and the frame waits for the next block.
std::size_t samples_until_frame(const FrameResampler& resampler);

}  // namespace parlune::audio
