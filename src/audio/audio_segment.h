// One finished speech segment on its way to transcription.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "audio/capture_kind.h"

namespace parlune::audio {

struct AudioSegment {
  std::vector<std::uint8_t> wav;                         // 16 kHz mono 16-bit WAV
  std::chrono::steady_clock::time_point last_speech_at;  // the source's last frame at 0.35 or more
  std::uint32_t duration_ms = 0;                         // speech length as the segmenter reported it
  CaptureKind source = CaptureKind::Loopback;
};

}  // namespace parlune::audio
