// A list read one entry at a time: each call of `next` yields the next entry that
// reads, or nothing once the source has ended. Readers that skip what does not read
// are built on it, so a caller that wants the first match pays for nothing after it.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/persist/json.h"

namespace fotarium::core {

template <typename T>
class LazySequence {
 public:
  // `step` yields the next entry, or nothing at the end; it is not called again after.
  explicit LazySequence(std::function<std::optional<T>()> step) : step_(std::move(step)) {}

  std::optional<T> next() {
    if (ended_) return std::nullopt;
    std::optional<T> entry = step_();
    if (!entry) ended_ = true;
    return entry;
  }

  // Every entry that is left.
  std::vector<T> rest() {
    std::vector<T> entries;
    while (std::optional<T> entry = next()) entries.push_back(std::move(*entry));
    return entries;
  }

 private:
  std::function<std::optional<T>()> step_;
  bool ended_ = false;
};

// The entries of `list` that `read` reads, in order. The list must outlive the sequence.
template <typename T>
LazySequence<T> json_list_sequence(std::span<const Json> list, std::function<std::optional<T>(const Json&)> read) {
  return LazySequence<T>([list, read = std::move(read), index = std::size_t{0}]() mutable -> std::optional<T> {
    while (index < list.size()) {
      if (std::optional<T> entry = read(list[index++])) return entry;
    }
    return std::nullopt;
  });
}

}  // namespace fotarium::core
