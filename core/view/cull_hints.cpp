#include "core/view/cull_hints.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace fotarium::core {

namespace {

// The IEEE total order as a signed integer order: negative values have their magnitude
// bits flipped so that larger magnitudes come first.
std::int64_t total_order_key(double value) {
  auto bits = std::bit_cast<std::int64_t>(value);
  return bits < 0 ? bits ^ INT64_MAX : bits;
}

}  // namespace

std::optional<double> median_when_enough(std::span<const double> values) {
  if (values.size() < 12) return std::nullopt;
  std::vector<double> ordered(values.begin(), values.end());
  auto middle = ordered.begin() + static_cast<std::ptrdiff_t>(ordered.size() / 2);
  // Only the middle element's place matters, and the total order leaves no ties between
  // different bit patterns, so a partial sort gives the same value as a full one.
  std::nth_element(ordered.begin(), middle, ordered.end(),
                   [](double a, double b) { return total_order_key(a) < total_order_key(b); });
  return *middle;
}

}  // namespace fotarium::core
