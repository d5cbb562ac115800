#include "core/video/reframe.h"

#include <algorithm>
#include <cmath>

namespace fotarium::core::video {

namespace {

// The width the bounds allow for the shape, with no floor.
double widest(const ReframeShape& shape, const ReframeBounds& bounds) {
  double across = bounds.right - bounds.left;
  double from_height = (bounds.bottom - bounds.top) * shape.frame_ratio / shape.source_ratio;
  return std::isnan(from_height) ? across : std::min(across, from_height);
}

double largest_width(const ReframeShape& shape, const ReframeBounds& bounds) {
  return std::max(widest(shape, bounds), 1e-6);
}

// The zone at the largest placement scale, 5.
double smallest_width(const ReframeShape& shape, double largest) {
  double ratio = shape.frame_ratio / shape.source_ratio;
  double at_most_zoom = std::max(ratio, 1.0) / (5 * shape.base_zoom);
  return std::min(largest, std::max(at_most_zoom, std::max(0.2 * ratio, 0.2)));
}

double height_for(const ReframeShape& shape, double width) { return shape.source_ratio * width / shape.frame_ratio; }

ReframeRect centred(const ReframeShape& shape, double cx, double cy, double width) {
  double height = height_for(shape, width);
  return {cx - width / 2, cy - height / 2, width, height};
}

}  // namespace

ReframeRect reframe_rect_from_params(const ReframeShape& shape, const ParamMap& params, double time) {
  double scale = std::max(keyframed_value_at(params, "scale", time), 1e-6);
  double x = keyframed_value_at(params, "x", time);
  double y = keyframed_value_at(params, "y", time);
  double width = std::max(shape.frame_ratio / shape.source_ratio, 1.0) / (scale * shape.base_zoom);
  double height = height_for(shape, width);
  return {0.5 - x * width - width / 2, 0.5 + y * height - height / 2, width, height};
}

ReframeRect clamp_reframe_rect(const ReframeShape& shape, const ReframeRect& zone, const ReframeBounds& bounds) {
  ReframeRect result = zone;
  double most = widest(shape, bounds);
  if (zone.width > most) {
    result.width = most;
    result.height = height_for(shape, most);
    result.x = zone.x + zone.width / 2 - most / 2;
    result.y = zone.y + zone.height / 2 - result.height / 2;
  } else {
    result.height = height_for(shape, zone.width);
  }
  result.x = std::clamp(result.x, bounds.left, std::max(bounds.right - result.width, bounds.left));
  result.y = std::clamp(result.y, bounds.top, std::max(bounds.bottom - result.height, bounds.top));
  return result;
}

ReframeRect move_reframe_rect(const ReframeShape& shape, const ReframeRect& zone, double dx, double dy,
                              const ReframeBounds& bounds) {
  ReframeRect moved = zone;
  moved.x += dx;
  moved.y += dy;
  return clamp_reframe_rect(shape, moved, bounds);
}

ReframeRect scale_reframe_rect(const ReframeShape& shape, const ReframeRect& zone, double factor,
                               const ReframeBounds& bounds) {
  double largest = largest_reframe_rect(shape, bounds).width;
  double smallest = smallest_width(shape, largest_width(shape, bounds));
  double width = std::min(std::max(zone.width / std::max(factor, 0.01), smallest), largest);
  return clamp_reframe_rect(shape, centred(shape, zone.x + zone.width / 2, zone.y + zone.height / 2, width), bounds);
}

ReframeRect resize_reframe_rect(const ReframeShape& shape, const ReframeBounds& bounds, int corner, double pointer_x,
                                double pointer_y, const ReframeRect& zone) {
  double largest = largest_reframe_rect(shape, bounds).width;
  double smallest = smallest_width(shape, largest_width(shape, bounds));
  double left = zone.x;
  double right = zone.x + zone.width;
  double top = zone.y;
  double bottom = zone.y + zone.height;
  bool moves_right = corner == 1 || corner == 2;
  bool moves_bottom = corner == 2 || corner == 3;
  double dx = moves_right ? pointer_x - left : right - pointer_x;
  double room = moves_right ? bounds.right - left : right - bounds.left;
  double dy = moves_bottom ? pointer_y - top : bottom - pointer_y;
  double vertical_room = moves_bottom ? bounds.bottom - top : bottom - bounds.top;
  double to_width = shape.frame_ratio / shape.source_ratio;
  double wanted = std::max(dx, dy * to_width);
  double allowed = std::min(room, vertical_room * to_width);
  double width = std::max(std::min(wanted, allowed), std::min(smallest, largest));
  double height = height_for(shape, width);
  ReframeRect resized{moves_right ? left : right - width, moves_bottom ? top : bottom - height, width, height};
  return clamp_reframe_rect(shape, resized, bounds);
}

ReframeRect center_reframe_rect(const ReframeShape& shape, const ReframeRect& zone, double x, double y,
                                const ReframeBounds& bounds) {
  return clamp_reframe_rect(shape, centred(shape, x, y, zone.width), bounds);
}

ReframeRect largest_reframe_rect(const ReframeShape& shape, const ReframeBounds& bounds,
                                 const std::optional<std::pair<double, double>>& centre) {
  auto [cx, cy] = centre.value_or(std::pair{(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2});
  return clamp_reframe_rect(shape, centred(shape, cx, cy, largest_width(shape, bounds)), bounds);
}

ReframeRect convert_reframe_rect(const ReframeShape& old_shape, const ReframeRect& zone, const ReframeBounds& old_bounds,
                                 const ReframeShape& new_shape, const ReframeBounds& new_bounds) {
  double old_largest = largest_width(old_shape, old_bounds);
  double new_largest = largest_width(new_shape, new_bounds);
  double new_smallest = smallest_width(new_shape, new_largest);
  double width = std::min(std::max(zone.width / std::max(old_largest, 1e-6) * new_largest, new_smallest), new_largest);
  return clamp_reframe_rect(new_shape, centred(new_shape, zone.x + zone.width / 2, zone.y + zone.height / 2, width),
                            new_bounds);
}

}  // namespace fotarium::core::video
