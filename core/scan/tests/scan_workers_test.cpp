#include "core/scan/scan_workers.h"

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace fotarium::core {
namespace {

TEST(ScanWorkers, JoinResultsInStartOrderAndDropFailedWorkers) {
  std::vector<std::future<std::vector<int>>> workers;
  workers.push_back(std::async(std::launch::async, [] {
    // Finishes last, yet its results come first.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return std::vector<int>{1, 2};
  }));
  workers.push_back(std::async(std::launch::async, []() -> std::vector<int> { throw std::runtime_error("unreadable"); }));
  workers.push_back(std::async(std::launch::async, [] { return std::vector<int>{}; }));
  {
    std::promise<std::vector<int>> abandoned;
    workers.push_back(abandoned.get_future());
  }
  workers.push_back(std::async(std::launch::async, [] { return std::vector<int>{3, 4}; }));
  workers.emplace_back();  // never started

  EXPECT_EQ(collect_scan_worker_results(std::move(workers)), (std::vector<int>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace fotarium::core
