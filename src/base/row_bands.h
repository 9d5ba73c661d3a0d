// Work over the rows of a picture split into bands that run side by side:
// the first band on the caller's thread, each other on a thread of its own.
// For work whose rows are independent, so that the split changes no result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace parlune::base {

// How many bands `work` (in any unit, such as pixels) is worth when each band
// should have at least `work_per_band` of it: from 1 to `max_bands`, never
// more than the processor's threads nor than `rows`.
std::uint32_t band_count(std::size_t work, std::size_t work_per_band, std::uint32_t max_bands, std::uint32_t rows);

// Calls job(band, from, to) for rows [from, to) of each of `bands` bands of
// rows [0, rows) (the count taken from 1 to `rows`), all but the last of
// rows * band / bands rows; returns when every band has. A band that gets no
// thread runs on the caller's. The job must not throw.
void run_in_bands(std::uint32_t rows, std::uint32_t bands,
                  const std::function<void(std::uint32_t band, std::uint32_t from, std::uint32_t to)>& job);

}  // namespace parlune::base
