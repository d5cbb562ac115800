#include "core/video/layout_framing.h"

#include <cmath>
#include <map>

#include <gtest/gtest.h>

namespace fotarium::core::video {
namespace {

std::map<std::string_view, double> framing(const LayoutCell& cell, double sw, double sh, double gap, bool fill) {
  auto values = layout_cell_framing(cell, sw, sh, 1920, 1080, gap, fill);
  return {values.begin(), values.end()};
}

TEST(LayoutCellFraming, FillsTheCellWithoutDistortion) {
  for (bool fill : {false, true}) {
    auto whole = framing({0, 0, 1, 1}, 1920, 1080, 0, fill);
    EXPECT_DOUBLE_EQ(whole["scale"], 1);
    EXPECT_DOUBLE_EQ(whole["x"], 0);
    EXPECT_DOUBLE_EQ(whole["y"], 0);
    EXPECT_DOUBLE_EQ(whole["cropLeft"], 0);
    EXPECT_DOUBLE_EQ(whole["cropTop"], 0);
  }
  auto half = framing({0, 0, 0.5, 1}, 1440, 1080, 0, false);
  EXPECT_DOUBLE_EQ(half["scale"], 1);
  EXPECT_DOUBLE_EQ(half["x"], -0.25);
  EXPECT_DOUBLE_EQ(half["y"], 0);
  EXPECT_DOUBLE_EQ(half["cropLeft"], 1.0 / 6);
  EXPECT_DOUBLE_EQ(half["cropRight"], 1.0 / 6);
  EXPECT_DOUBLE_EQ(half["cropTop"], 0);
  EXPECT_EQ(half["rotation"], 0);
  // A gap of 0.02 takes 10.8 px off each side: neighbours end 21.6 px apart.
  auto left = framing({0, 0, 0.5, 1}, 1920, 1080, 0.02, false);
  auto right = framing({0.5, 0, 0.5, 1}, 1920, 1080, 0.02, false);
  double inner = 960 - 21.6;
  double left_edge_of_right = (right["x"] + 0.5) * 1920 - inner / 2;
  double right_edge_of_left = (left["x"] + 0.5) * 1920 + inner / 2;
  EXPECT_NEAR(left_edge_of_right - right_edge_of_left, 21.6, 1e-9);
  // Source sizes of 0 count as 1 × 1.
  EXPECT_TRUE(std::isfinite(framing({0, 0, 1, 1}, 0, 0, 0, true)["scale"]));
}

TEST(FramingKeys, OnlyScaleAndPositionCount) {
  ParamMap params;
  params["rotation"] = Keyframed{0, {{0, 1, Interpolation::Linear, {}}}};
  params["cropTop"] = Keyframed{0, {{0, 0.1, Interpolation::Linear, {}}}};
  params["x"] = Keyframed{0.3, {}};
  EXPECT_FALSE(params_have_scale_or_position_keys(params));
  params["y"] = Keyframed{0, {{2, 0.1, Interpolation::Linear, {}}}};
  EXPECT_TRUE(params_have_scale_or_position_keys(params));
}

}  // namespace
}  // namespace fotarium::core::video
