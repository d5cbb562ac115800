#include "media/band_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace fotarium::media {
namespace {

TEST(RunRowBands, EveryRowOnceInBandsOfTheRightSizeOnThreadsOfTheirOwn) {
  struct Case {
    std::uint32_t rows;
    unsigned threads;
    std::size_t bands;
  };
  const Case cases[] = {{1, 16, 1}, {7, 4, 4}, {17, 16, 9}, {100, 8, 8}, {5, 1, 1}, {3, 0, 1}};
  for (const Case& c : cases) {
    std::vector<std::atomic<int>> seen(c.rows);
    std::mutex lock;
    std::set<std::thread::id> threads;
    std::size_t bands = 0;
    run_row_bands(c.rows, c.threads, [&](std::uint32_t first, std::uint32_t end) {
      for (std::uint32_t row = first; row < end; ++row) ++seen[row];
      std::lock_guard guard(lock);
      ++bands;
      threads.insert(std::this_thread::get_id());
    });
    for (std::uint32_t row = 0; row < c.rows; ++row) EXPECT_EQ(seen[row], 1) << c.rows << " rows, row " << row;
    EXPECT_EQ(bands, c.bands) << c.rows << " rows on " << c.threads;
    EXPECT_EQ(threads.size(), c.bands);
    EXPECT_FALSE(threads.contains(std::this_thread::get_id()));
  }
  bool ran = false;
  run_row_bands(0, 4, [&](std::uint32_t, std::uint32_t) { ran = true; });
  EXPECT_FALSE(ran);
}

TEST(BandThreadCount, TheProcessorCountUpToTheLimit) {
  const unsigned processors = std::thread::hardware_concurrency();
  EXPECT_EQ(band_thread_count(16), processors == 0 ? 4 : std::min(processors, 16u));
  EXPECT_EQ(band_thread_count(1), processors == 0 ? 4u : 1u);
}

}  // namespace
}  // namespace fotarium::media
