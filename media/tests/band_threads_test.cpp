#include "media/band_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace fotarium::media {
namespace {

TEST(RunRowBands, EveryRowOnceInBandsOfTheRightSize) {
  struct Case {
    std::uint32_t rows;
    unsigned threads;
    std::size_t bands;
  };
  const Case cases[] = {{1, 16, 1}, {7, 4, 4}, {17, 16, 9}, {100, 8, 8}, {5, 1, 1}, {3, 0, 1}};
  for (const Case& c : cases) {
    std::vector<std::atomic<int>> seen(c.rows);
    std::mutex lock;
    std::vector<std::uint32_t> sizes;
    run_row_bands(c.rows, c.threads, [&](std::uint32_t first, std::uint32_t end) {
      for (std::uint32_t row = first; row < end; ++row) ++seen[row];
      std::lock_guard guard(lock);
      sizes.push_back(end - first);
    });
    for (std::uint32_t row = 0; row < c.rows; ++row) EXPECT_EQ(seen[row], 1) << c.rows << " rows, row " << row;
    EXPECT_EQ(sizes.size(), c.bands) << c.rows << " rows on " << c.threads;
    const std::uint32_t band = (c.rows + std::max(c.threads, 1u) - 1) / std::max(c.threads, 1u);
    for (std::uint32_t size : sizes) EXPECT_LE(size, band) << c.rows << " rows on " << c.threads;
  }
  bool ran = false;
  run_row_bands(0, 4, [&](std::uint32_t, std::uint32_t) { ran = true; });
  EXPECT_FALSE(ran);
}

TEST(RunRowBands, ABandThatThrowsReachesTheCaller) {
  std::atomic<int> done{0};
  EXPECT_THROW(run_row_bands(64, 8,
                             [&](std::uint32_t first, std::uint32_t) {
                               if (first == 24) throw std::runtime_error("band failed");
                               ++done;
                             }),
               std::runtime_error);
  EXPECT_LE(done.load(), 7);
}

}  // namespace
}  // namespace fotarium::media
