/*
 * Sorts fixed frames into speech and silence by mean square, then reports lengths in milliseconds.
 */
#include "practice/delivery.h"

#include <algorithm>
#include <cstdint>

namespace parlune::practice {

std::optional<PracticeDelivery> measure_delivery(std::span<const float> samples) {
  std::size_t speech = 0, silent_run = 0;
  std::uint32_t long_pauses = 0;
  for (std::size_t start = 0; start < samples.size(); start += kDeliveryFrame) {
    // The last frame may be shorter, so its own size is the divisor.
    const auto frame = samples.subspan(start, std::min(kDeliveryFrame, samples.size() - start));
    float sum = 0.0f;
    for (float sample : frame) sum += sample * sample;
    if (sum / static_cast<float>(frame.size()) > kSpeechMeanSquare) {
      // Counted only when speech resumes, which leaves out silence at either end. With whole
      // frames it takes 32 of them, 16,384 samples.
      if (silent_run >= kLongPauseSamples && speech > 0) ++long_pauses;
      speech += frame.size();
      silent_run = 0;
    } else {
      silent_run += frame.size();
    }
  }
  if (speech < kLeastSpeechSamples) return std::nullopt;
  const auto millis = [](std::size_t count) { return static_cast<std::uint32_t>(count * 1000 / 16'000); };
  return PracticeDelivery{millis(samples.size()), millis(speech), long_pauses};
}

}  // namespace parlune::practice
