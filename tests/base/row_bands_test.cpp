#include "base/row_bands.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace parlune::base {
namespace {

TEST(RunInBands, EveryRowOnceInBandsOfNearlyEqualSize) {
  struct Case {
    std::uint32_t rows, bands, want_bands;
  };
  const Case cases[] = {
      {1152, 4, 4}, {7, 3, 3},  // rows not a multiple of the bands
      {3, 7, 3},                // more bands than rows: one row each
      {1, 4, 1},    {5, 0, 1},  // no bands asked for: one
      {0, 4, 1},                // nothing to do: one empty band
  };
  for (const auto& c : cases) {
    std::mutex mutex;
    std::vector<int> visits(c.rows, 0);
    std::vector<std::uint32_t> sizes(c.want_bands + 1, 0);
    std::vector<std::thread::id> threads(c.want_bands + 1);
    std::uint32_t calls = 0;
    run_in_bands(c.rows, c.bands, [&](std::uint32_t band, std::uint32_t from, std::uint32_t to) {
      std::lock_guard lock(mutex);
      ++calls;
      ASSERT_LT(band, c.want_bands);
      sizes[band] = to - from;
      threads[band] = std::this_thread::get_id();
      for (std::uint32_t row = from; row < to; ++row) ++visits[row];
    });
    const std::string what = std::to_string(c.rows) + " rows in " + std::to_string(c.bands) + " bands";
    EXPECT_EQ(calls, c.want_bands) << what;
    EXPECT_EQ(threads[0], std::this_thread::get_id()) << what;
    for (std::uint32_t row = 0; row < c.rows; ++row) EXPECT_EQ(visits[row], 1) << what << ", row " << row;
    for (std::uint32_t band = 0; band < c.want_bands; ++band) {
      EXPECT_LE(sizes[band], c.rows / c.want_bands + 1) << what << ", band " << band;
      EXPECT_GE(sizes[band], c.rows / c.want_bands) << what << ", band " << band;
    }
  }
}

TEST(BandCount, OneBandPerShareOfWorkWithinTheLimits) {
  const auto threads = std::max(1u, std::thread::hardware_concurrency());
  EXPECT_EQ(band_count(100, 1000, 4, 2160), 1u);  // too little work for a second band
  EXPECT_EQ(band_count(0, 1000, 4, 2160), 1u);
  EXPECT_EQ(band_count(2500, 1000, 4, 2160), std::min(2u, threads));
  EXPECT_EQ(band_count(1'000'000, 1000, 4, 2160), std::min(4u, threads));
  EXPECT_EQ(band_count(1'000'000, 1000, 4, 3), std::min(3u, threads));  // at most a band a row
}

}  // namespace
}  // namespace parlune::base
