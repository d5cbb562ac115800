// Colours read back from the window's screenshots, and what the palette's colours look like
// once drawn.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/ui/kit/color.h"

namespace fotarium::app::testing {

struct Rgb {
  int r, g, b;
};

// The premultiplied colour `c` drawn over the opaque `under`.
inline Rgb over(ui::kit::Color c, ui::kit::Color under) {
  auto ch = [&](int top, int below) { return static_cast<int>(std::lround(top + below * (255 - c.a) / 255.0)); };
  return {ch(c.r, under.r), ch(c.g, under.g), ch(c.b, under.b)};
}

// The largest difference of one channel.
inline int distance(Rgb a, Rgb b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

}  // namespace fotarium::app::testing
