// The mask shape record of grade windows and layer masks, its JSON form, and the shape
// placed on a picture in pixels (`MaskGeometry`). Mask values are fractions: x and y of
// the picture's width and height from its centre, width and height of the width and
// height (of the shorter side for star, heart and circle), feather and softness of the
// shorter side, rotation in degrees.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/persist/json.h"

namespace fotarium::core::video {

using MaskVector = std::pair<double, double>;

// A pen point, in the shape's own frame: -0.5…0.5 spans the shape.
struct MaskPoint {
  double x = 0;
  double y = 0;
  std::optional<MaskVector> in_handle;   // offsets from the point
  std::optional<MaskVector> out_handle;
  JsonObject extra;
  friend bool operator==(const MaskPoint&, const MaskPoint&) = default;
};

struct Mask {
  // "circle", "ellipse", "rectangle", "heart", "star", "polygon" (the pen), "linear",
  // "mirror"; any other text is kept as written and draws nothing.
  std::string shape = "circle";
  bool invert = false;
  std::optional<std::vector<MaskPoint>> points;
  JsonObject extra;
  friend bool operator==(const Mask&, const Mask&) = default;
};

// A mask placed on a picture, in pixels.
struct MaskGeometry {
  std::string shape;
  bool invert = false;
  MaskVector center{0, 0};
  MaskVector size{0, 0};
  double rotation = 0;  // degrees
  double feather = 0;
  double round = 0.15;  // 0…1, not scaled
  std::vector<MaskPoint> points;
  std::optional<double> soft_in;
  std::optional<double> soft_out;
};

// "shape" when a text, else "circle"; "invert" only when true; readable points (finite
// "x" and "y", each held within -50…50; handles when arrays of two finite numbers).
Mask mask_from_json(const Json& value);
Json mask_to_json(const Mask& mask);

// A mask value by its key ("mask.x" …), or nothing when not set.
using MaskValueLookup = std::function<std::optional<double>(std::string_view)>;

// The geometry on a width × height picture; none for a shape that does not draw.
std::optional<MaskGeometry> window_mask_geometry(const Mask& mask, double width, double height,
                                                 const MaskValueLookup& value);

}  // namespace fotarium::core::video
