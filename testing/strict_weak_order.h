// Checks that a "comes before" test is a strict weak order on a list and that a stable
// sort with it keeps equal entries in their first order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace fotarium::core {

// Sorts `items` stably with `before` and checks, over every pair, that `before` is
// exactly "lies in an earlier run of equal entries" of the sorted list: that makes it
// irreflexive, asymmetric and transitive, with transitive equality. Within each run the
// entries must keep their order in `items`. Returns the sorted indexes into `items`.
template <typename T, typename Before>
std::vector<std::size_t> expect_strict_weak_order(const std::vector<T>& items, Before before) {
  std::vector<std::size_t> order(items.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_FALSE(before(items[i], items[i])) << "irreflexive, entry " << i;
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return before(items[a], items[b]); });

  // The run of equal entries that each sorted place belongs to.
  std::vector<std::size_t> run(order.size(), 0);
  for (std::size_t i = 1; i < order.size(); ++i) {
    run[i] = run[i - 1] + (before(items[order[i - 1]], items[order[i]]) ? 1 : 0);
    if (run[i] == run[i - 1]) {
      EXPECT_LT(order[i - 1], order[i]) << "stable, sorted places " << i - 1 << ", " << i;
    }
  }
  std::size_t faults = 0;
  for (std::size_t i = 0; i < order.size() && faults < 5; ++i) {
    for (std::size_t j = 0; j < order.size() && faults < 5; ++j) {
      const bool expected = run[i] < run[j];
      if (before(items[order[i]], items[order[j]]) != expected) {
        ++faults;
        ADD_FAILURE() << "entries " << order[i] << " and " << order[j] << ": before gives " << !expected;
      }
    }
  }
  return order;
}

// The items in an order of a fixed seed, so that a failure can be repeated.
template <typename T>
std::vector<T> shuffled(std::vector<T> items, unsigned seed) {
  std::mt19937 random(seed);
  std::shuffle(items.begin(), items.end(), random);
  return items;
}

}  // namespace fotarium::core
