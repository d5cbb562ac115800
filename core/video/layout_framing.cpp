#include "core/video/layout_framing.h"

#include <algorithm>

namespace fotarium::core::video {

std::array<std::pair<std::string_view, double>, 8> layout_cell_framing(const LayoutCell& cell, double source_width,
                                                                       double source_height, double frame_width,
                                                                       double frame_height, double gap, bool fill) {
  double sw = std::max(source_width, 1.0);
  double sh = std::max(source_height, 1.0);
  double w = frame_width;
  double h = frame_height;
  double base = fill ? std::max(w / sw, h / sh) : std::min(w / sw, h / sh);
  double g = gap * std::min(w, h) / 2;
  double inner_width = std::max(cell.width * w - 2 * g, 2.0);
  double inner_height = std::max(cell.height * h - 2 * g, 2.0);
  double c = std::max(inner_width / sw, inner_height / sh);
  double crop_x = std::max(0.0, (sw - inner_width / c) / 2 / sw);
  double crop_y = std::max(0.0, (sh - inner_height / c) / 2 / sh);
  return {{
      {"scale", c / base},
      {"x", (cell.left * w + g + inner_width / 2) / w - 0.5},
      {"y", (cell.top * h + g + inner_height / 2) / h - 0.5},
      {"rotation", 0},
      {"cropLeft", crop_x},
      {"cropRight", crop_x},
      {"cropTop", crop_y},
      {"cropBottom", crop_y},
  }};
}

bool params_have_scale_or_position_keys(const ParamMap& params) {
  for (std::string_view name : {"scale", "x", "y"}) {
    auto track = params.find(name);
    if (track != params.end() && !track->second.keys.empty()) return true;
  }
  return false;
}

}  // namespace fotarium::core::video
