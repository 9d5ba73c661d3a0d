// How an answer was spoken, measured from its 16 kHz samples: its length, the
// time judged to be speech and the pauses of a second or more between speech.
#pragma once

#include <optional>
#include <span>

#include "practice/practice_run_record.h"

namespace parlune::practice {

inline constexpr std::size_t kDeliveryFrame = 512;
inline constexpr float kSpeechMeanSquare = 0.000004f;
inline constexpr std::size_t kLongPauseSamples = 16'000;
inline constexpr std::size_t kLeastSpeechSamples = 3'072;

// Nothing when fewer than 3,072 samples are speech.
std::optional<PracticeDelivery> measure_delivery(std::span<const float> samples);

}  // namespace parlune::practice
