// Speech probability of each 32 ms frame from the Silero v5 model, run through
// ONNX Runtime on one CPU thread, carrying the model's state between frames.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>

#include "audio/frame.h"
#include "base/result.h"

namespace parlune::audio {

enum class VadErrorKind { InitSession, Inference, ModelStructure, FrameLength };

struct VadError {
  VadErrorKind kind;
  std::string detail;            // runtime message, or the missing name
  std::size_t frame_length = 0;  // FrameLength only: the length given
};

std::string vad_error_text(const VadError& error);

struct SileroSession;
struct SileroSessionDeleter {
  void operator()(SileroSession* session) const;
};

// The model session with its recurrent state [2, 1, 128] and the 64-sample
// context of the previous frame.
struct SileroVad {
  std::unique_ptr<SileroSession, SileroSessionDeleter> session;
};

Result<SileroVad, VadError> load_silero_vad(std::span<const std::byte> model);

// `frame` must hold 512 samples. On failure the state and context stay as they were.
Result<float, VadError> silero_vad_predict(SileroVad& vad, std::span<const float> frame);

// Back to the start condition without reloading the model.
void silero_vad_reset(SileroVad& vad);

}  // namespace parlune::audio
