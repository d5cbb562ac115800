#include "core/video/mask_coverage.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace fotarium::core::video {

namespace {

constexpr double far_outside = std::numeric_limits<double>::max();
constexpr double degrees = 0.017453292519943295;

bool needs_outline(const std::string& shape) { return shape == "star" || shape == "heart" || shape == "polygon"; }

bool is_thin_pen(const MaskGeometry& geometry) { return geometry.shape == "polygon" && geometry.points.size() < 3; }

MaskVector bezier(const MaskVector& p0, const MaskVector& c1, const MaskVector& c2, const MaskVector& p1, double t) {
  double r = 1 - t;
  double a = r * r * r;
  double b = 3 * r * r * t;
  double c = 3 * r * t * t;
  double d = t * t * t;
  return {a * p0.first + b * c1.first + c * c2.first + d * p1.first,
          a * p0.second + b * c1.second + c * c2.second + d * p1.second};
}

MaskVector plus(const MaskVector& a, const MaskVector& b) { return {a.first + b.first, a.second + b.second}; }

std::vector<MaskVector> scaled(std::vector<MaskVector> points, double width, double height) {
  for (MaskVector& point : points) point = {point.first * width, point.second * height};
  return points;
}

std::vector<MaskVector> star_outline(double width, double height) {
  std::vector<MaskVector> points;
  for (int k = 0; k < 10; ++k) {
    double radius = k % 2 == 0 ? 0.5 : 0.2;
    double angle = (90 + 36 * k) * std::numbers::pi / 180;
    points.emplace_back(radius * std::cos(angle) * width, radius * std::sin(angle) * height);
  }
  return points;
}

std::vector<MaskVector> heart_outline(double width, double height) {
  static constexpr std::array<std::array<MaskVector, 4>, 4> segments = {{
      {{{0, -0.5}, {-0.15, -0.3}, {-0.5, -0.1}, {-0.5, 0.15}}},
      {{{-0.5, 0.15}, {-0.5, 0.5}, {-0.05, 0.55}, {0, 0.32}}},
      {{{0, 0.32}, {0.05, 0.55}, {0.5, 0.5}, {0.5, 0.15}}},
      {{{0.5, 0.15}, {0.5, -0.1}, {0.15, -0.3}, {0, -0.5}}},
  }};
  std::vector<MaskVector> points;
  for (const auto& s : segments) {
    for (int k = 0; k < 16; ++k) points.push_back(bezier(s[0], s[1], s[2], s[3], k / 16.0));
  }
  return scaled(std::move(points), width, height);
}

// Numerical Recipes' fit needs only these; the soft band's Gaussian tails at 2 sigma.
constexpr double tail_beyond_2_sigma = 0.022750131948179;
constexpr double mass_within_2_sigma = 0.954499736103642;

double ellipse_distance(double u, double v, double a, double b) {
  if (a == b) return std::sqrt(u * u + v * v) - a;
  double e0 = std::max(a, b);
  double e1 = std::min(a, b);
  double y0 = std::abs(a >= b ? u : v);
  double y1 = std::abs(a >= b ? v : u);
  double z0 = y0 / e0;
  double z1 = y1 / e1;
  double g = z0 * z0 + z1 * z1 - 1;
  double distance = 0;
  if (y1 == 0) {
    double span = e0 * e0 - e1 * e1;
    if (e0 * y0 < span) {
      double c0 = e0 * y0 / span;
      double reach = e1 * std::sqrt(std::max(1 - c0 * c0, 0.0));
      distance = std::sqrt((e0 * c0 - y0) * (e0 * c0 - y0) + reach * reach);
    } else {
      distance = std::abs(y0 - e0);
    }
  } else if (y0 == 0) {
    distance = std::abs(y1 - e1);
  } else if (g != 0) {
    double r0 = (e0 / e1) * (e0 / e1);
    double s0 = z1 - 1;
    double s1 = g < 0 ? 0 : std::sqrt((r0 * z0) * (r0 * z0) + z1 * z1) - 1;
    double s = s0;
    for (int step = 0; step < 64; ++step) {
      s = (s0 + s1) / 2;
      if (s == s0 || s == s1) break;
      double n0 = r0 * z0 / (s + r0);
      double n1 = z1 / (s + 1);
      double f = n0 * n0 + n1 * n1 - 1;
      if (f > 0) {
        s0 = s;
      } else if (f < 0) {
        s1 = s;
      } else {
        break;
      }
    }
    double dx = r0 * y0 / (r0 + s) - y0;
    double dy = y1 / (s + 1) - y1;
    distance = std::sqrt(dx * dx + dy * dy);
  }
  return z0 * z0 + z1 * z1 < 1 ? -distance : distance;
}

double outline_distance(const ShapeFrame& frame, double u, double v) {
  const std::vector<MaskVector>& p = frame.outline;
  std::size_t n = p.size();
  if (n < 3) return far_outside;
  double ox = std::max({u - frame.max_x, frame.min_x - u, 0.0});
  double oy = std::max({v - frame.max_y, frame.min_y - v, 0.0});
  double e = std::sqrt(ox * ox + oy * oy);
  if (e > frame.reach) return e;
  double nearest = std::numeric_limits<double>::infinity();
  bool inside = false;
  for (std::size_t i = 0; i < n; ++i) {
    const MaskVector& a = p[i];
    const MaskVector& b = p[i + 1 == n ? 0 : i + 1];
    double ex = b.first - a.first;
    double ey = b.second - a.second;
    double t = std::clamp(((u - a.first) * ex + (v - a.second) * ey) / std::max(ex * ex + ey * ey, 1e-12), 0.0, 1.0);
    double dx = a.first + t * ex - u;
    double dy = a.second + t * ey - v;
    double squared = dx * dx + dy * dy;
    if (squared < nearest) nearest = squared;
    if ((a.second > v) != (b.second > v) && u < a.first + (v - a.second) * ex / ey) inside = !inside;
  }
  double distance = std::sqrt(nearest);
  return inside ? -distance : distance;
}

}  // namespace

std::vector<MaskVector> pen_outline(const std::vector<MaskPoint>& points) {
  std::vector<MaskVector> outline;
  std::size_t n = points.size();
  if (n == 0) return outline;
  if (n == 1) return {{points[0].x, points[0].y}};
  for (std::size_t i = 0; i < n; ++i) {
    const MaskPoint& from = points[i];
    const MaskPoint& to = points[(i + 1) % n];
    MaskVector p0{from.x, from.y};
    MaskVector p1{to.x, to.y};
    outline.push_back(p0);
    if (!from.out_handle && !to.in_handle) continue;
    MaskVector c1 = from.out_handle ? plus(p0, *from.out_handle) : p0;
    MaskVector c2 = to.in_handle ? plus(p1, *to.in_handle) : p1;
    for (int k = 1; k <= 23; ++k) outline.push_back(bezier(p0, c1, c2, p1, k / 24.0));
  }
  return outline;
}

std::vector<MaskVector> shape_local_outline(const MaskGeometry& geometry) {
  auto [width, height] = geometry.size;
  if (geometry.shape == "star") return star_outline(width, height);
  if (geometry.shape == "polygon") return scaled(pen_outline(geometry.points), width, height);
  return heart_outline(width, height);
}

namespace {

MaskShapeRule rule_of(const std::string& shape) {
  if (shape == "rectangle") return MaskShapeRule::Rectangle;
  if (shape == "ellipse") return MaskShapeRule::Ellipse;
  if (shape == "circle") return MaskShapeRule::Circle;
  if (shape == "linear") return MaskShapeRule::Linear;
  if (shape == "mirror") return MaskShapeRule::Mirror;
  return MaskShapeRule::Outline;
}

}  // namespace

ShapeFrame window_shape_bounds(const MaskGeometry& geometry) {
  ShapeFrame frame;
  frame.geometry = &geometry;
  frame.rule = rule_of(geometry.shape);
  if (needs_outline(geometry.shape)) frame.outline = shape_local_outline(geometry);
  constexpr double infinity = std::numeric_limits<double>::infinity();
  frame.min_x = frame.min_y = infinity;
  frame.max_x = frame.max_y = -infinity;
  for (const MaskVector& point : frame.outline) {
    frame.min_x = std::min(frame.min_x, point.first);
    frame.min_y = std::min(frame.min_y, point.second);
    frame.max_x = std::max(frame.max_x, point.first);
    frame.max_y = std::max(frame.max_y, point.second);
  }
  if (geometry.soft_in || geometry.soft_out) {
    frame.reach = std::max(geometry.soft_out.value_or(0), 0.0) + 1;
  } else {
    frame.reach = std::max(geometry.feather, 0.75) / 2 + 1;
  }
  double angle = -geometry.rotation * degrees;
  frame.sin = std::sin(angle);
  frame.cos = std::cos(angle);
  return frame;
}

double mask_shape_distance(const ShapeFrame& frame, double x, double y) {
  const MaskGeometry& g = *frame.geometry;
  double dx = x - g.center.first;
  double dy = y - g.center.second;
  double u = frame.cos * dx - frame.sin * dy;
  double v = frame.sin * dx + frame.cos * dy;
  double w = std::max(g.size.first, 0.5);
  double h = std::max(g.size.second, 0.5);
  double a = w / 2;
  double b = h / 2;
  switch (frame.rule) {
    case MaskShapeRule::Rectangle: {
      double r = std::clamp(g.round, 0.0, 1.0) * std::min(w, h) / 2;
      double qx = std::abs(u) - (a - r);
      double qy = std::abs(v) - (b - r);
      double ox = std::max(qx, 0.0);
      double oy = std::max(qy, 0.0);
      return std::min(std::max(qx, qy), 0.0) + std::sqrt(ox * ox + oy * oy) - r;
    }
    case MaskShapeRule::Ellipse: return ellipse_distance(u, v, a, b);
    case MaskShapeRule::Circle: return std::min(a, b) * (std::sqrt((u / a) * (u / a) + (v / b) * (v / b)) - 1);
    case MaskShapeRule::Linear: return v;
    case MaskShapeRule::Mirror: return std::abs(v) - w / 2;
    case MaskShapeRule::Outline: break;
  }
  return outline_distance(frame, u, v);
}

double mask_erfc(double x) {
  double z = std::abs(x);
  double t = 1 / (1 + 0.5 * z);
  double y = t * std::exp(-z * z - 1.26551223 +
                          t * (1.00002368 +
                               t * (0.37409196 +
                                    t * (0.09678418 +
                                         t * (-0.18628806 +
                                              t * (0.27886807 +
                                                   t * (-1.13520398 +
                                                        t * (1.48851587 + t * (-0.82215223 + t * 0.17087277)))))))));
  return x >= 0 ? y : 2 - y;
}

double mask_coverage(const ShapeFrame& frame, double distance) {
  const MaskGeometry& g = *frame.geometry;
  if (is_thin_pen(g)) return 1;
  double coverage = 0;
  if (!g.soft_in && !g.soft_out) {
    double f = std::max(g.feather, 0.75);
    double x = std::clamp(0.5 - distance / f, 0.0, 1.0);
    coverage = x * x * (3 - 2 * x);
  } else {
    double inner = std::max(g.soft_in.value_or(0), 0.0);
    double outer = std::max(g.soft_out.value_or(0), 0.0);
    double half = (inner + outer) / 2;
    if (half > 1e-6) {
      double sigma = half / 2;
      double z = (distance - (outer - inner) / 2) / sigma;
      double tail = mask_erfc(z / std::numbers::sqrt2) / 2;
      coverage = std::clamp((tail - tail_beyond_2_sigma) / mass_within_2_sigma, 0.0, 1.0);
    } else {
      coverage = distance <= 0 ? 1 : 0;
    }
  }
  return g.invert ? 1 - coverage : coverage;
}

double window_mask_value_at(const MaskGeometry& geometry, double x, double y) {
  if (is_thin_pen(geometry)) return 1;
  ShapeFrame frame = window_shape_bounds(geometry);
  return mask_coverage(frame, mask_shape_distance(frame, x, y));
}

bool mask_geometry_contains(const MaskGeometry& geometry, double x, double y) {
  if (is_thin_pen(geometry)) return false;
  ShapeFrame frame = window_shape_bounds(geometry);
  return mask_shape_distance(frame, x, y) < 0;
}

}  // namespace fotarium::core::video
