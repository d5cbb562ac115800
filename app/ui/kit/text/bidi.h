// The Unicode bidirectional algorithm (ICU's): the embedding level of every character, from
// which right-to-left runs are found and put in visual order. Text without a right-to-left
// character skips it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace fotarium::app::ui::kit::text {

enum class BaseDirection : std::uint8_t { automatic, left_to_right, right_to_left };

class Bidi {
 public:
  Bidi();
  ~Bidi();
  Bidi(const Bidi&) = delete;
  Bidi& operator=(const Bidi&) = delete;

  // The level of each code point; an odd level is right to left. An automatic direction is
  // taken from the first strong character, left to right when there is none. Returns whether
  // the paragraph is right to left.
  bool levels(std::span<const char32_t> code_points, BaseDirection base, std::vector<std::uint8_t>& out);

  // The visual order of runs with these levels: `order[i]` is the logical index of the run
  // shown i-th from the left.
  static void visual_order(std::span<const std::uint8_t> run_levels, std::vector<std::int32_t>& order);

 private:
  void* bidi_ = nullptr;  // UBiDi
};

}  // namespace fotarium::app::ui::kit::text
