#include "core/video/reframe.h"

#include <gtest/gtest.h>

namespace fotarium::core::video {
namespace {

void expect_rect(const ReframeRect& got, const ReframeRect& want) {
  EXPECT_NEAR(got.x, want.x, 1e-12);
  EXPECT_NEAR(got.y, want.y, 1e-12);
  EXPECT_NEAR(got.width, want.width, 1e-12);
  EXPECT_NEAR(got.height, want.height, 1e-12);
}

const ReframeShape vertical{0.5625, 16.0 / 9, 1};
const ReframeShape wide{16.0 / 9, 16.0 / 9, 1};
const ReframeBounds whole{};

TEST(Reframe, ZonesFromTheClipsScaleAndPosition) {
  ParamMap params;
  params["scale"] = Keyframed{2, {}};
  params["x"] = Keyframed{0.1, {}};
  params["y"] = Keyframed{0.1, {}};
  expect_rect(reframe_rect_from_params(wide, params, 0), {0.2, 0.3, 0.5, 0.5});
  // At scale 1 a vertical frame shows the whole picture wide, with room above and below.
  ReframeRect fit = reframe_rect_from_params(vertical, {}, 0);
  EXPECT_DOUBLE_EQ(fit.width, 1);
  EXPECT_NEAR(fit.height, 3.1605, 1e-4);
}

TEST(Reframe, LargestSmallestAndZooming) {
  ReframeRect largest = largest_reframe_rect(vertical, whole);
  expect_rect(largest, {0.341796875, 0, 0.31640625, 1});
  ReframeRect smallest = scale_reframe_rect(vertical, largest, 100, whole);
  EXPECT_DOUBLE_EQ(smallest.width, 0.2);
  EXPECT_NEAR(smallest.x + smallest.width / 2, 0.5, 1e-12);
  ReframeRect back = scale_reframe_rect(vertical, smallest, 0, whole);  // divides by 0.01, then held
  expect_rect(back, largest);
}

TEST(Reframe, ClampingMovesBackInsideWithoutResizing) {
  expect_rect(clamp_reframe_rect(wide, {-0.2, 0.1, 0.5, 0.5}, whole), {0, 0.1, 0.5, 0.5});
  expect_rect(move_reframe_rect(wide, {0.2, 0.2, 0.5, 0.5}, 0.9, -0.9, whole), {0.5, 0, 0.5, 0.5});
  // Wider than the bounds allow: shrunk about its centre, then moved inside.
  expect_rect(clamp_reframe_rect(wide, {0.1, 0.1, 2, 2}, whole), {0, 0, 1, 1});
  expect_rect(center_reframe_rect(wide, {0, 0, 0.5, 0.5}, 0.9, 0.5, whole), {0.5, 0.25, 0.5, 0.5});
}

TEST(Reframe, ResizingByACorner) {
  ReframeRect zone{0.2, 0.2, 0.4, 0.4};
  // Corner 2 beyond the bottom right: the largest zone keeping the top-left corner.
  expect_rect(resize_reframe_rect(wide, whole, 2, 5, 5, zone), {0.2, 0.2, 0.8, 0.8});
  // Corner 4 dragged in past the smallest size: the smallest zone, its bottom right kept.
  expect_rect(resize_reframe_rect(wide, whole, 4, 0.59, 0.59, zone), {0.4, 0.4, 0.2, 0.2});
  // Corner 1 (top right) keeps the bottom-left corner.
  expect_rect(resize_reframe_rect(wide, whole, 1, 0.7, 0.3, zone), {0.2, 0.1, 0.5, 0.5});
  // When not even the smallest zone fits where it is, the final clamp moves it inside.
  ReframeRect corner{0.9, 0.9, 0.1, 0.1};
  expect_rect(resize_reframe_rect(wide, whole, 2, 1, 1, corner), {0.8, 0.8, 0.2, 0.2});
}

TEST(Reframe, ConvertingKeepsTheCentreAndTheShareOfTheLargestZone) {
  ReframeRect largest = largest_reframe_rect(wide, whole);
  ReframeRect converted = convert_reframe_rect(wide, largest, whole, vertical, whole);
  expect_rect(converted, largest_reframe_rect(vertical, whole));
  // Half the largest zone of the new shape would be 0.158 wide: held at its smallest, 0.2.
  ReframeRect half = convert_reframe_rect(wide, {0.5, 0.25, 0.5, 0.5}, whole, vertical, whole);
  EXPECT_NEAR(half.width, 0.2, 1e-12);
  EXPECT_NEAR(half.x + half.width / 2, 0.75, 1e-12);
}

}  // namespace
}  // namespace fotarium::core::video
