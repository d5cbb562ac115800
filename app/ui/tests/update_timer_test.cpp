#include "app/ui/update_timer.h"

#include <chrono>
#include <vector>

#include <gtest/gtest.h>

namespace fotarium::app::ui {
namespace {

TEST(UpdateTimer, PastFirstCheckWakesAtOnceThenHourly) {
  using clock = std::chrono::steady_clock;
  std::vector<clock::duration> sleeps;
  int wakes = 0;
  auto start = clock::now();
  run_update_timer(start - std::chrono::seconds(5), [&] { ++wakes; }, [&](clock::time_point at) {
    sleeps.push_back(at - clock::now());
    return sleeps.size() < 3;
  });
  EXPECT_EQ(wakes, 3);  // at once, then after each of two hourly sleeps
  ASSERT_EQ(sleeps.size(), 3u);
  for (auto d : sleeps) EXPECT_NEAR(std::chrono::duration<double>(d).count(), 3600, 1);
}

TEST(UpdateTimer, FutureFirstCheckWaitsForIt) {
  using clock = std::chrono::steady_clock;
  auto first = clock::now() + std::chrono::minutes(10);
  std::vector<clock::time_point> targets;
  int wakes = 0;
  run_update_timer(first, [&] { ++wakes; }, [&](clock::time_point at) {
    targets.push_back(at);
    return targets.size() < 2;
  });
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[0], first);
  EXPECT_EQ(wakes, 1);
}

}  // namespace
}  // namespace fotarium::app::ui
