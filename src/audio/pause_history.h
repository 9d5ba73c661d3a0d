// The adaptive hang-over of the speech segmenter: how long a pause must last
// before a segment closes, learnt from the speaker's own recent pauses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace parlune::audio {

struct PauseHistory {
  std::vector<std::uint32_t> pauses;  // oldest first
  static constexpr std::size_t max_pauses = 30;
  std::uint32_t hangover_ms = 640;
};

PauseHistory pause_history_new();

// Keeps the last 30 pauses; the hang-over becomes 1.5 x their 75th percentile
// (nearest rank), held within 400..900 ms. A zero-length pause is ignored.
void record_pause(PauseHistory& history, std::uint32_t pause_ms);

}  // namespace parlune::audio
