#include "core/video/mask_coverage.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/run_command.h"

namespace fotarium::core::video {
namespace {

MaskGeometry shape(std::string name, double width, double height, double rotation = 0) {
  MaskGeometry g;
  g.shape = std::move(name);
  g.center = {500, 400};
  g.size = {width, height};
  g.rotation = rotation;
  g.feather = 0;
  g.round = 0;
  return g;
}

double distance_at(const MaskGeometry& g, double dx, double dy) {
  ShapeFrame frame = window_shape_bounds(g);
  return mask_shape_distance(frame, g.center.first + dx, g.center.second + dy);
}

double coverage_at(const MaskGeometry& g, double distance) { return mask_coverage(window_shape_bounds(g), distance); }

TEST(MaskShapeDistance, HandWorkedPoints) {
  MaskGeometry box = shape("rectangle", 200, 100);
  EXPECT_DOUBLE_EQ(distance_at(box, 0, 0), -50);
  EXPECT_DOUBLE_EQ(distance_at(box, 110, 0), 10);
  EXPECT_DOUBLE_EQ(distance_at(box, 100, 50), 0);
  EXPECT_DOUBLE_EQ(distance_at(box, 103, 54), 5);  // beyond the corner: a 3-4-5 triangle
  MaskGeometry rounded = shape("rectangle", 100, 100);
  rounded.round = 1;  // a circle of radius 50
  EXPECT_DOUBLE_EQ(distance_at(rounded, 50, 50), 50 * std::numbers::sqrt2 - 50);
  rounded.round = 7;  // held at 1
  EXPECT_DOUBLE_EQ(distance_at(rounded, 0, -80), 30);

  MaskGeometry circle = shape("circle", 80, 80);
  EXPECT_DOUBLE_EQ(distance_at(circle, 0, 0), -40);
  EXPECT_DOUBLE_EQ(distance_at(circle, 30, 40), 10);
  // An ellipse with equal axes is a circle.
  EXPECT_DOUBLE_EQ(distance_at(shape("ellipse", 80, 80), 30, 40), 10);

  // "linear" covers the side of negative turned y; turned 90°, "right" is inside.
  EXPECT_DOUBLE_EQ(distance_at(shape("linear", 10, 10), 0, 30), 30);
  EXPECT_NEAR(distance_at(shape("linear", 10, 10, 90), 30, 0), -30, 1e-12);
  MaskGeometry mirror = shape("mirror", 40, 10);
  EXPECT_DOUBLE_EQ(distance_at(mirror, 0, 0), -20);
  EXPECT_DOUBLE_EQ(distance_at(mirror, 77, 20), 0);
  // A turned box: 45° puts its corner on the x axis.
  MaskGeometry diamond = shape("rectangle", 100, 100, 45);
  EXPECT_NEAR(distance_at(diamond, 50 * std::numbers::sqrt2 + 4, 0), 4, 1e-9);
  // Sizes below half a pixel count as half a pixel.
  EXPECT_DOUBLE_EQ(distance_at(shape("mirror", 0, 0), 0, 0), -0.25);
}

TEST(MaskShapeDistance, EllipseMatchesADenseSamplingOfItsEdge) {
  struct Case {
    double a, b, rotation;
  };
  for (Case c : {Case{100, 50, 0}, Case{40, 130, 0}, Case{90, 30, 33}}) {
    MaskGeometry ellipse = shape("ellipse", 2 * c.a, 2 * c.b, c.rotation);
    ShapeFrame frame = window_shape_bounds(ellipse);
    double turn = c.rotation * std::numbers::pi / 180;
    for (auto [px, py] : {std::pair(10.0, 0.0), std::pair(0.0, 7.0), std::pair(60.0, 25.0), std::pair(-150.0, 90.0),
                          std::pair(3.0, -2.0), std::pair(99.0, -45.0), std::pair(-20.0, 140.0)}) {
      double nearest = std::numeric_limits<double>::infinity();
      for (int k = 0; k < 400000; ++k) {
        double t = 2 * std::numbers::pi * k / 400000;
        double ex = c.a * std::cos(t);
        double ey = c.b * std::sin(t);
        // The shape's frame is turned by its rotation on the picture.
        double x = std::cos(turn) * ex - std::sin(turn) * ey;
        double y = std::sin(turn) * ex + std::cos(turn) * ey;
        nearest = std::min(nearest, std::hypot(px - x, py - y));
      }
      double lx = std::cos(-turn) * px - std::sin(-turn) * py;
      double ly = std::sin(-turn) * px + std::cos(-turn) * py;
      bool inside = (lx / c.a) * (lx / c.a) + (ly / c.b) * (ly / c.b) < 1;
      double ours = mask_shape_distance(frame, ellipse.center.first + px, ellipse.center.second + py);
      EXPECT_NEAR(ours, inside ? -nearest : nearest, 2e-3) << c.a << "x" << c.b << " at " << px << "," << py;
    }
    // Exactly on the edge the distance is 0.
    EXPECT_NEAR(distance_at(shape("ellipse", 200, 100), 100 * std::cos(0.7), 50 * std::sin(0.7)), 0, 1e-9);
  }
}

TEST(MaskShapeDistance, OutlinedShapes) {
  // A pen "C": the hollow's ray towards +x crosses the outline twice, so it is outside.
  MaskGeometry pen = shape("polygon", 100, 100);
  for (auto [x, y] : {std::pair(-0.5, -0.5), std::pair(0.5, -0.5), std::pair(0.5, -0.3), std::pair(-0.3, -0.3),
                      std::pair(-0.3, 0.3), std::pair(0.5, 0.3), std::pair(0.5, 0.5), std::pair(-0.5, 0.5)}) {
    pen.points.push_back({x, y, {}, {}, {}});
  }
  EXPECT_DOUBLE_EQ(distance_at(pen, 20, 0), 30);       // in the hollow, 30 px from either arm
  EXPECT_DOUBLE_EQ(distance_at(pen, -40, 0), -10);     // in the back of the C
  EXPECT_DOUBLE_EQ(distance_at(pen, 0, -40), -10);     // in its upper arm
  EXPECT_DOUBLE_EQ(distance_at(pen, 0, -200), 150);    // far outside: the bounds alone tell
  // Two points are no shape.
  pen.points.resize(2);
  EXPECT_EQ(distance_at(pen, 0, 0), std::numeric_limits<double>::max());
  pen.invert = true;
  EXPECT_EQ(coverage_at(pen, 5), 1);

  // A star's vertex 0 lies half its height along +y.
  MaskGeometry star = shape("star", 100, 100);
  EXPECT_LT(distance_at(star, 0, 0), 0);
  EXPECT_NEAR(distance_at(star, 0, 52), 2, 1e-9);
  // The heart's point is at -y, its lobes towards +y.
  MaskGeometry heart = shape("heart", 100, 100);
  EXPECT_NEAR(distance_at(heart, 0, -53), 3, 1e-9);
  EXPECT_LT(distance_at(heart, -25, 20), 0);
  // A name without a rule has no outline and draws nothing.
  EXPECT_EQ(distance_at(shape("spiral", 100, 100), 0, 0), std::numeric_limits<double>::max());
}

TEST(PenOutline, CornersAndCurvedEdges) {
  std::vector<MaskPoint> points = {{0, 0, {}, {}, {}}, {1, 0, {}, {}, {}}, {0, 1, {}, {}, {}}};
  EXPECT_EQ(pen_outline(points).size(), 3u);
  points[1].out_handle = MaskVector{0, 0.5};
  EXPECT_EQ(pen_outline(points).size(), 3u + 23u);
  points[1].in_handle = MaskVector{0, -0.5};
  EXPECT_EQ(pen_outline(points).size(), 3u + 46u);
}

TEST(MaskCoverage, FeatherEdge) {
  MaskGeometry g = shape("rectangle", 100, 100);
  g.feather = 0.3;  // narrower than 0.75 px counts as 0.75
  EXPECT_EQ(coverage_at(g, 0), 0.5);
  EXPECT_EQ(coverage_at(g, -0.375), 1);
  EXPECT_EQ(coverage_at(g, 0.375), 0);
  g.feather = 10;
  EXPECT_DOUBLE_EQ(coverage_at(g, 2.5), 0.15625);  // x = 0.25: x² (3 - 2x)
  EXPECT_DOUBLE_EQ(coverage_at(g, -2.5), 0.84375);
  g.invert = true;
  EXPECT_DOUBLE_EQ(coverage_at(g, 2.5), 0.84375);
  // A point on the line of a linear mask is half covered.
  MaskGeometry linear = shape("linear", 10, 10);
  linear.feather = 4;
  EXPECT_EQ(window_mask_value_at(linear, 123, 400), 0.5);
}

TEST(MaskCoverage, SoftBand) {
  MaskGeometry out = shape("circle", 100, 100);
  out.soft_out = 20;
  EXPECT_EQ(coverage_at(out, -5), 1);
  EXPECT_EQ(coverage_at(out, 0), 1);
  EXPECT_NEAR(coverage_at(out, 10), 0.5, 1e-7);
  EXPECT_EQ(coverage_at(out, 20), 0);
  EXPECT_EQ(coverage_at(out, 35), 0);
  // Between the ends, the normal distribution's tail rescaled to the ±2σ band.
  double z = (15 - 10) / 5.0;
  double tail = 0.5 * std::erfc(z / std::numbers::sqrt2);
  EXPECT_NEAR(coverage_at(out, 15), (tail - 0.022750131948179) / 0.954499736103642, 2e-7);
  MaskGeometry in = shape("circle", 100, 100);
  in.soft_in = 20;
  EXPECT_EQ(coverage_at(in, -20), 1);
  EXPECT_NEAR(coverage_at(in, -10), 0.5, 1e-7);
  EXPECT_EQ(coverage_at(in, 0), 0);
  // Both present and 0: a hard edge, not the feather.
  MaskGeometry hard = shape("circle", 100, 100);
  hard.feather = 30;
  hard.soft_in = 0;
  hard.soft_out = -4;
  EXPECT_EQ(coverage_at(hard, 0), 1);
  EXPECT_EQ(coverage_at(hard, 0.001), 0);
  EXPECT_EQ(coverage_at(hard, std::nan("")), 0);
  hard.invert = true;
  EXPECT_EQ(coverage_at(hard, -1), 0);
}

TEST(MaskCoverage, InsideTestAndValueAtAPoint) {
  MaskGeometry box = shape("rectangle", 100, 100);
  EXPECT_TRUE(mask_geometry_contains(box, 500, 400));
  EXPECT_FALSE(mask_geometry_contains(box, 560, 400));
  box.invert = true;
  EXPECT_TRUE(mask_geometry_contains(box, 500, 400));  // inversion is not the shape
  MaskGeometry thin = shape("polygon", 100, 100);
  EXPECT_FALSE(mask_geometry_contains(thin, 500, 400));
  EXPECT_EQ(window_mask_value_at(thin, 500, 400), 1);
}

// Python's math.erfc is exact to double precision; Numerical Recipes' fit is within 1.2e-7.
TEST(MaskErfc, WithinTheFitsBoundOfPythonsErfc) {
  std::string xs;
  std::vector<double> values;
  for (int i = -40; i <= 40; ++i) {
    values.push_back(i * 0.1);
    xs += fmt::format(" {}", i * 0.1);
  }
  std::optional<std::string> python =
      command_output("python3 -c 'import math,sys\nfor x in sys.argv[1:]: print(repr(math.erfc(float(x))))'" + xs);
  ASSERT_TRUE(python);
  std::vector<std::string> lines = lines_of(*python);
  ASSERT_EQ(lines.size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_NEAR(mask_erfc(values[i]), std::stod(lines[i]), 1.2e-7) << values[i];
  }
}

}  // namespace
}  // namespace fotarium::core::video
