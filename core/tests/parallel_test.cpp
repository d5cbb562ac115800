#include "core/parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>


namespace fotarium::core {
namespace {

TEST(ProcessorThreads, TheProcessorCountUpToTheLimit) {
  const unsigned processors = std::thread::hardware_concurrency();
  EXPECT_EQ(processor_threads(16), processors == 0 ? 4 : std::min(processors, 16u));
  EXPECT_EQ(processor_threads(1), processors == 0 ? 4u : 1u);
  EXPECT_EQ(processor_threads(0, 0), 1u);
}

TEST(ParallelIndices, EveryIndexOnceOnNoMoreThreadsThanAllowed) {
  for (unsigned threads : {0u, 1u, 2u, 3u, 8u}) {
    for (std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{200}}) {
      std::vector<std::atomic<int>> seen(count);
      std::atomic<unsigned> running{0};
      std::atomic<unsigned> most{0};
      parallel_indices(count, threads, [&](std::size_t i) {
        unsigned now = ++running;
        unsigned before = most.load();
        while (now > before && !most.compare_exchange_weak(before, now)) {
        }
        // Long enough for the other threads of the arena to take tasks of their own.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        ++seen[i];
        --running;
      });
      for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(seen[i], 1) << count << " on " << threads << ", index " << i;
      EXPECT_LE(most.load(), std::max(threads, 1u)) << count << " on " << threads;
    }
  }
}

// A throwing task neither ends the program nor is lost: its exception, the very one, comes
// back on the calling thread, and the loop may run again afterwards.
TEST(ParallelIndices, AnExceptionOfOneIndexComesBackToTheCaller) {
  for (unsigned threads : {1u, 4u}) {
    std::atomic<int> done{0};
    try {
      parallel_indices(100, threads, [&](std::size_t i) {
        if (i == 37) throw std::length_error("index 37");
        ++done;
      });
      ADD_FAILURE() << "no exception on " << threads;
    } catch (const std::length_error& error) {
      EXPECT_STREQ(error.what(), "index 37");
    }
    EXPECT_LT(done.load(), 100);
    std::atomic<int> again{0};
    parallel_indices(100, threads, [&](std::size_t) { ++again; });
    EXPECT_EQ(again.load(), 100);
  }
}

}  // namespace
}  // namespace fotarium::core
