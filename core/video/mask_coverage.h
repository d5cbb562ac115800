// How much of a window's adjustment reaches a pixel: the signed distance from the pixel
// to the edge of the mask shape (negative inside), turned into coverage 0…1 by the
// feather edge or the inner and outer softness. Both run once per raster pixel, so they
// allocate nothing; the shape is prepared once as a `ShapeFrame`.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/video/mask_shape.h"

namespace fotarium::core::video {

// The distance rule a shape follows, settled once per shape rather than per pixel.
enum class MaskShapeRule : std::uint8_t { Rectangle, Ellipse, Circle, Linear, Mirror, Outline };

struct ShapeFrame {
  MaskShapeRule rule = MaskShapeRule::Outline;
  // For star, heart and pen shapes: the closed outline in pixels about the centre, in the
  // shape's own unturned frame; empty for the others.
  std::vector<MaskVector> outline;
  double min_x = 0;  // the outline's bounds (infinite when it is empty)
  double min_y = 0;
  double max_x = 0;
  double max_y = 0;
  // Beyond this distance outside the edge coverage no longer changes (plus a pixel).
  double reach = 0;
  double sin = 0;  // of -rotation
  double cos = 1;
  const MaskGeometry* geometry = nullptr;  // the geometry it was made from, which must outlive it
};

// The outline of a pen shape in its own units, edges with handles flattened into 23
// points each.
std::vector<MaskVector> pen_outline(const std::vector<MaskPoint>& points);
// The outline of a star, heart or pen geometry in pixels about its centre, unturned.
std::vector<MaskVector> shape_local_outline(const MaskGeometry& geometry);
ShapeFrame window_shape_bounds(const MaskGeometry& geometry);

// Signed distance in pixels from the point to the shape's edge, negative inside; the
// largest double when an outlined shape has fewer than 3 outline points.
double mask_shape_distance(const ShapeFrame& frame, double x, double y);
// Coverage 0…1 at a signed distance: a smoothstep over the feather (never narrower than
// 0.75 px), or a Gaussian band from full at -soft_in to none at +soft_out; inverted when
// the mask is. A pen shape of fewer than 3 points covers everything.
double mask_coverage(const ShapeFrame& frame, double distance);

// The coverage at a picture point (1 for a pen shape of fewer than 3 points).
double window_mask_value_at(const MaskGeometry& geometry, double x, double y);
// Whether the point lies inside the shape (never for a pen shape of fewer than 3 points).
bool mask_geometry_contains(const MaskGeometry& geometry, double x, double y);

// The complementary error function by the Chebyshev fit of Numerical Recipes (error below
// 1.2e-7), as the soft band uses it.
double mask_erfc(double x);

}  // namespace fotarium::core::video
