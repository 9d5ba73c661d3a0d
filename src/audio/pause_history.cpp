/*
 * Learns the hang-over from recent pauses, recomputing it after each recorded one from a sorted
 * copy, since the list itself must keep its order of arrival for the oldest to be dropped first.
 */
#include "audio/pause_history.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace parlune::audio {

PauseHistory pause_history_new() {
  PauseHistory history;
  history.pauses.reserve(history.max_pauses);
  return history;
}

void record_pause(PauseHistory& history, std::uint32_t pause_ms) {
  if (pause_ms == 0) return;
  if (history.pauses.size() >= history.max_pauses) history.pauses.erase(history.pauses.begin());
  history.pauses.push_back(pause_ms);

  std::array<std::uint32_t, PauseHistory::max_pauses> sorted{};
  const std::size_t n = history.pauses.size();
  std::copy(history.pauses.begin(), history.pauses.end(), sorted.begin());
  std::sort(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(n));

  // Pauses of 32, 64, 320 and 640 ms give rank 3, so 320 x 1.5 = 480 ms; a lone 32 ms pause gives
  // 48, raised to 400.
  const auto rank = static_cast<std::size_t>(std::ceil(static_cast<float>(n) * 0.75f));
  const std::size_t index = rank == 0 ? 0 : rank - 1;
  const long scaled = std::lround(static_cast<double>(sorted[index]) * 1.5);
  history.hangover_ms = static_cast<std::uint32_t>(std::clamp(scaled, 400L, 900L));
}

}  // namespace parlune::audio
