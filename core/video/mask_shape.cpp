#include "core/video/mask_shape.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/video/json_forms.h"

namespace fotarium::core::video {

namespace {

constexpr std::array<std::string_view, 8> drawn_shapes = {"rectangle", "ellipse", "circle", "linear",
                                                          "mirror",    "star",    "heart",  "polygon"};

double held_coordinate(double value) { return std::clamp(value, -50.0, 50.0); }

std::optional<MaskVector> handle_from(const Json* value) {
  if (value == nullptr || !value->is_array() || value->as_array().size() < 2) return std::nullopt;
  std::optional<double> dx = json_finite(&value->as_array()[0]);
  std::optional<double> dy = json_finite(&value->as_array()[1]);
  if (!dx || !dy) return std::nullopt;
  return MaskVector{held_coordinate(*dx), held_coordinate(*dy)};
}

std::optional<MaskPoint> point_from(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  const JsonObject& object = value.as_object();
  std::optional<double> x = json_finite(json_member(object, "x"));
  std::optional<double> y = json_finite(json_member(object, "y"));
  if (!x || !y) return std::nullopt;
  MaskPoint point;
  point.x = held_coordinate(*x);
  point.y = held_coordinate(*y);
  point.in_handle = handle_from(json_member(object, "in"));
  point.out_handle = handle_from(json_member(object, "out"));
  point.extra = json_extra_keys(object, {"x", "y", "in", "out"});
  return point;
}

Json handle_to_json(const MaskVector& handle) { return Json(JsonArray{json_number(handle.first), json_number(handle.second)}); }

Json point_to_json(const MaskPoint& point) {
  JsonObject object = point.extra;
  object.insert_or_assign("x", json_number(point.x));
  object.insert_or_assign("y", json_number(point.y));
  if (point.in_handle) object.insert_or_assign("in", handle_to_json(*point.in_handle));
  if (point.out_handle) object.insert_or_assign("out", handle_to_json(*point.out_handle));
  return Json(std::move(object));
}

}  // namespace

Mask mask_from_json(const Json& value) {
  Mask mask;
  if (!value.is_object()) return mask;
  const JsonObject& object = value.as_object();
  if (std::optional<std::string> shape = json_text(json_member(object, "shape"))) mask.shape = std::move(*shape);
  mask.invert = json_is_true(json_member(object, "invert"));
  if (const Json* points = json_member(object, "points"); points != nullptr && points->is_array()) {
    std::vector<MaskPoint> read;
    for (const Json& element : points->as_array()) {
      if (std::optional<MaskPoint> point = point_from(element)) read.push_back(std::move(*point));
    }
    if (!read.empty()) mask.points = std::move(read);
  }
  mask.extra = json_extra_keys(object, {"shape", "invert", "points"});
  return mask;
}

Json mask_to_json(const Mask& mask) {
  JsonObject object = mask.extra;
  object.insert_or_assign("shape", mask.shape);
  if (mask.invert) {
    object.insert_or_assign("invert", true);
  } else {
    object.erase("invert");
  }
  if (mask.points && !mask.points->empty()) {
    JsonArray points;
    for (const MaskPoint& point : *mask.points) points.push_back(point_to_json(point));
    object.insert_or_assign("points", std::move(points));
  } else {
    object.erase("points");
  }
  return Json(std::move(object));
}

std::optional<MaskGeometry> window_mask_geometry(const Mask& mask, double width, double height,
                                                 const MaskValueLookup& value) {
  if (std::ranges::find(drawn_shapes, mask.shape) == drawn_shapes.end()) return std::nullopt;
  double shorter = std::isnan(height) ? width : std::min(width, height);
  bool square = mask.shape == "circle" || mask.shape == "star" || mask.shape == "heart";
  double reference_width = square ? shorter : width;
  double reference_height = square ? shorter : height;
  auto or_default = [&](std::string_view key, double fallback) { return value(key).value_or(fallback); };
  MaskGeometry geometry;
  geometry.shape = mask.shape;
  geometry.invert = mask.invert;
  geometry.center = {(or_default("mask.x", 0) + 0.5) * width, (or_default("mask.y", 0) + 0.5) * height};
  geometry.size = {reference_width * or_default("mask.width", 0.5), reference_height * or_default("mask.height", 0.5)};
  geometry.rotation = or_default("mask.rotation", 0);
  geometry.feather = shorter * or_default("mask.feather", 0.03);
  geometry.round = or_default("mask.round", 0.15);
  if (mask.shape == "polygon" && mask.points) geometry.points = *mask.points;
  if (std::optional<double> soft_in = value("mask.softIn")) geometry.soft_in = shorter * *soft_in;
  if (std::optional<double> soft_out = value("mask.softOut")) geometry.soft_out = shorter * *soft_out;
  return geometry;
}

}  // namespace fotarium::core::video
