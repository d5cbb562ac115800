#include "platform/imaging/pixel_budget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "platform/imaging/bitmap.h"

namespace fotarium::platform::imaging {
namespace {

using namespace std::chrono_literals;

TEST(PixelBudget, RefusesMoreThanTheWholeAndGivesBackWhatItHolds) {
  PixelBudget budget(100);
  auto too_much = budget.reserve(101);
  ASSERT_FALSE(too_much.has_value());
  EXPECT_EQ(too_much.error(), too_many_pixels_code());
  {
    auto all = budget.reserve(100);
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(budget.in_use(), 100u);
    auto nothing = budget.reserve(0);  // never waits, even with the budget all held
    ASSERT_TRUE(nothing.has_value());
    PixelBudget::Reservation moved = std::move(*all);
    EXPECT_EQ(budget.in_use(), 100u);
    moved = PixelBudget::Reservation{};
    EXPECT_EQ(budget.in_use(), 0u);
  }
  EXPECT_EQ(budget.in_use(), 0u);
  EXPECT_EQ(budget.peak(), 100u);
  EXPECT_EQ(process_pixel_budget().capacity(), max_picture_pixels);
}

// Threads asking for random shares never hold more than the budget together, and every
// one of them gets its turn.
TEST(PixelBudget, ThreadsNeverHoldMoreThanTheBudgetTogether) {
  constexpr std::uint64_t capacity = 1000;
  PixelBudget budget(capacity);
  std::atomic<std::uint64_t> held{0}, most{0};
  std::atomic<int> done{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      std::mt19937 random(static_cast<unsigned>(t));
      for (int round = 0; round < 200; ++round) {
        std::uint64_t want = std::uniform_int_distribution<std::uint64_t>(1, 700)(random);
        auto reservation = budget.reserve(want);
        ASSERT_TRUE(reservation.has_value());
        std::uint64_t now = held += want;
        for (std::uint64_t seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
        }
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        held -= want;
      }
      ++done;
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(done, 8);
  EXPECT_LE(most.load(), capacity);
  EXPECT_LE(budget.peak(), capacity);
  EXPECT_GT(budget.peak(), 700u) << "shares that fit were held at once";
  EXPECT_EQ(budget.in_use(), 0u);
}

// A large share waits for room and is not passed over by smaller ones that asked after
// it, though they would fit.
TEST(PixelBudget, SharesAreGivenInTheOrderAsked) {
  PixelBudget budget(100);
  auto first = budget.reserve(60);
  ASSERT_TRUE(first.has_value());
  std::vector<int> order;
  std::mutex order_mutex;
  auto take = [&](int who, std::uint64_t pixels) {
    auto reservation = budget.reserve(pixels);
    std::lock_guard lock(order_mutex);
    order.push_back(who);
  };
  // The large share leaves no room for the small one once it has its turn, so the
  // small one can only follow it.
  std::thread large(take, 1, 95);
  std::this_thread::sleep_for(200ms);
  std::thread small(take, 2, 10);
  std::this_thread::sleep_for(200ms);
  {
    std::lock_guard lock(order_mutex);
    EXPECT_TRUE(order.empty()) << "the small share went ahead of the large one";
  }
  *first = PixelBudget::Reservation{};
  large.join();
  small.join();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace fotarium::platform::imaging
