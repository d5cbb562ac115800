// The static framing that makes a section's picture fill one cell of a layout ("Side by
// Side"), and the test of whether a section's size or position is keyed.
#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "core/video/keyframes.h"

namespace fotarium::core::video {

// A layout cell as fractions of the frame.
struct LayoutCell {
  double left = 0;
  double top = 0;
  double width = 1;
  double height = 1;
};

// "scale", "x", "y", "rotation", "cropLeft", "cropRight", "cropTop", "cropBottom" with
// the values that make the picture cover the cell less half the gap (a fraction of the
// frame's shorter side) on every side, cropped evenly where it overflows. `fill` chooses
// the base size the scale is relative to.
std::array<std::pair<std::string_view, double>, 8> layout_cell_framing(const LayoutCell& cell, double source_width,
                                                                       double source_height, double frame_width,
                                                                       double frame_height, double gap, bool fill);

// Whether the "scale", "x" or "y" track has a key.
bool params_have_scale_or_position_keys(const ParamMap& params);

}  // namespace fotarium::core::video
