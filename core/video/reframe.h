// Reframe zones: the rectangle of a section's source picture that the frame shows, in
// source coordinates from 0 to 1 (y downward). How a zone follows from the clip's scale
// and position, and moving, zooming, resizing, re-centring and re-shaping it within its
// bounds and between its smallest and largest size. Every operation keeps the zone the
// frame's shape: height = width · source ratio / frame ratio.
#pragma once

#include <optional>
#include <utility>

#include "core/video/keyframes.h"

namespace fotarium::core::video {

struct ReframeRect {
  double x = 0;  // top-left corner
  double y = 0;
  double width = 1;
  double height = 1;
  friend bool operator==(const ReframeRect&, const ReframeRect&) = default;
};

struct ReframeShape {
  double frame_ratio = 16.0 / 9;   // frame width / height
  double source_ratio = 16.0 / 9;  // source width / height
  double base_zoom = 1;
};

// The area a zone must stay in, such as the clip's crop rectangle.
struct ReframeBounds {
  double left = 0;
  double top = 0;
  double right = 1;
  double bottom = 1;
};

// The zone the clip's "scale", "x" and "y" show at the time (not clamped).
ReframeRect reframe_rect_from_params(const ReframeShape& shape, const ParamMap& params, double time);
ReframeRect clamp_reframe_rect(const ReframeShape& shape, const ReframeRect& zone, const ReframeBounds& bounds);
ReframeRect move_reframe_rect(const ReframeShape& shape, const ReframeRect& zone, double dx, double dy,
                              const ReframeBounds& bounds);
// Zoomed about its centre by the factor (above 1 shows less), between its smallest and
// largest width.
ReframeRect scale_reframe_rect(const ReframeShape& shape, const ReframeRect& zone, double factor,
                               const ReframeBounds& bounds);
// Corner 1 top-right, 2 bottom-right, 3 bottom-left, 4 (or any other) top-left dragged to
// the pointer while the opposite corner stays.
ReframeRect resize_reframe_rect(const ReframeShape& shape, const ReframeBounds& bounds, int corner, double pointer_x,
                                double pointer_y, const ReframeRect& zone);
ReframeRect center_reframe_rect(const ReframeShape& shape, const ReframeRect& zone, double x, double y,
                                const ReframeBounds& bounds);
// The largest zone that fits, centred on the point or on the bounds' centre.
ReframeRect largest_reframe_rect(const ReframeShape& shape, const ReframeBounds& bounds,
                                 const std::optional<std::pair<double, double>>& centre = std::nullopt);
// The zone for a new frame shape, keeping its centre and how much of the largest zone
// it covers.
ReframeRect convert_reframe_rect(const ReframeShape& old_shape, const ReframeRect& zone, const ReframeBounds& old_bounds,
                                 const ReframeShape& new_shape, const ReframeBounds& new_bounds);

}  // namespace fotarium::core::video
