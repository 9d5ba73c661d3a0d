/*
 * Sizes the split by the work, then cuts the rows with one formula, so that each band starts where
 * the one before it ends.
 */
#include "base/row_bands.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace parlune::base {

std::uint32_t band_count(std::size_t work, std::size_t work_per_band, std::uint32_t max_bands, std::uint32_t rows) {
  const std::size_t worth = work / std::max<std::size_t>(work_per_band, 1);
  const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
  // With worth 6, 8 threads, max_bands 4 and 3 rows this gives 3.
  const std::size_t bands = std::min({worth, threads, std::size_t{max_bands}, std::size_t{rows}});
  return static_cast<std::uint32_t>(std::max<std::size_t>(bands, 1));
}

void run_in_bands(std::uint32_t rows, std::uint32_t bands,
                  const std::function<void(std::uint32_t band, std::uint32_t from, std::uint32_t to)>& job) {
  bands = std::clamp<std::uint32_t>(bands, 1, std::max<std::uint32_t>(rows, 1));
  // The product is taken in 64 bits so that it cannot overflow. 10 rows in 3 bands start at 0, 3
  // and 6, and end at 10.
  const auto start = [&](std::uint32_t band) { return static_cast<std::uint32_t>(std::uint64_t{rows} * band / bands); };
  // The destructor of each jthread joins it, which makes the return wait for the helpers.
  std::vector<std::jthread> helpers;
  helpers.reserve(bands - 1);
  for (std::uint32_t band = 1; band < bands; ++band) {
    try {
      helpers.emplace_back(job, band, start(band), start(band + 1));
    } catch (const std::system_error&) {
      job(band, start(band), start(band + 1));
    }
  }
  job(0, 0, start(1));
}

}  // namespace parlune::base
