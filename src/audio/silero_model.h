// The Silero voice-activity model (v5, ONNX) carried inside the program image.
#pragma once

#include <cstddef>
#include <span>

namespace parlune::audio {

std::span<const std::byte> silero_model_bytes();

}  // namespace parlune::audio
