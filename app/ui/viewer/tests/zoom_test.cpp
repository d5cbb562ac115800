#include "app/ui/viewer/zoom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace fotarium::app::ui {
namespace {

using kit::Rect;
using kit::Vec2;

const Rect kView(0, 0, 1000, 800);

TEST(ViewZoom, FitScaleAndSnapping) {
  struct Case {
    float iw, ih, density, requested;
    float fit;
    bool fitted;
    float factor;  // stored
  };
  const std::vector<Case> cases = {
      {4000, 3000, 1, 0.2512f, 0.25f, true, 0.25f},   // within 0.00125 of fit
      {4000, 3000, 1, 0.2513f, 0.25f, false, 0.2513f},
      {4000, 3000, 1, 20, 0.25f, false, 8},           // the ceiling
      {4000, 3000, 1, 0, 0.25f, true, 0.25f},         // the floor is fit itself
      {4000, 3000, 2, 1, 0.5f, false, 1},
      {500, 400, 2, 1, 2, false, 1},                  // a small photo zooms out below its fit scale
      {500, 400, 2, 0.2f, 2, false, 1},               // down to 1
      {500, 400, 2, 1.995f, 2, true, 2},              // within 0.01 of 2
      {500, 400, 2, 1.985f, 2, false, 1.985f},
      {0, 400, 1, 2, 1, false, 2},                    // degenerate photo: fit 1
      {4000, 3000, 1, 0.25f, 0.25f, true, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.iw) + "x" + std::to_string(c.ih) + " d" + std::to_string(c.density) + " z" +
                 std::to_string(c.requested));
    EXPECT_FLOAT_EQ(view_fit_scale(kView.GetSize(), c.iw, c.ih, c.density), c.fit);
    ViewZoom z;
    view_zoom_at(z, c.requested, std::nullopt, kView, c.iw, c.ih, c.density);
    EXPECT_EQ(z.fitted, c.fitted);
    EXPECT_FLOAT_EQ(z.factor, c.factor);
    if (c.fitted) {
      EXPECT_EQ(z.center_x, 0.5f);
      EXPECT_EQ(z.center_y, 0.5f);
    }
  }
}

TEST(ViewZoom, ZoomKeepsThePhotoPointUnderTheAnchor) {
  struct Case {
    std::optional<Vec2> anchor;
    float density;
    Vec2 centre;
  };
  const std::vector<Case> cases = {
      {std::nullopt, 1, {0.5f, 0.5f}},
      {Vec2(500, 400), 1, {0.5f, 0.5f}},
      // The top-left corner stays put; the vertical 0.1 is raised to the floor 800 / 6000.
      {Vec2(0, 0), 1, {0.125f, 800.0f / 6000.0f}},
      {Vec2(1000, 800), 1, {0.875f, 1 - 800.0f / 6000.0f}},
      // Density 2: zoom 1 shows 2000 x 1500 points.
      {Vec2(0, 0), 2, {0.25f, 800.0f / 3000.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.anchor ? std::to_string(c.anchor->x) + "," + std::to_string(c.anchor->y) : "none");
    ViewZoom z;
    view_zoom_at(z, 1, c.anchor, kView, 4000, 3000, c.density);
    EXPECT_FALSE(z.fitted);
    EXPECT_NEAR(z.center_x, c.centre.x, 1e-5);
    EXPECT_NEAR(z.center_y, c.centre.y, 1e-5);
    Rect photo = view_photo_rect(z, kView, 4000, 3000, c.density);
    EXPECT_FLOAT_EQ(photo.GetWidth(), 4000 / c.density);
    EXPECT_LE(photo.Min.x, kView.Min.x + 1e-3f) << "no gap on the left";
    EXPECT_GE(photo.Max.y, kView.Max.y - 1e-3f) << "no gap below";
  }

  // A zoom in the middle of a zoomed photo keeps the point under the pointer.
  ViewZoom z;
  view_zoom_at(z, 1, Vec2(300, 200), kView, 4000, 3000, 1);
  Rect before = view_photo_rect(z, kView, 4000, 3000, 1);
  Vec2 pointer(420, 330);
  Vec2 u((pointer.x - before.Min.x) / before.GetWidth(), (pointer.y - before.Min.y) / before.GetHeight());
  view_zoom_at(z, 2, pointer, kView, 4000, 3000, 1);
  Rect after = view_photo_rect(z, kView, 4000, 3000, 1);
  EXPECT_NEAR(after.Min.x + u.x * after.GetWidth(), pointer.x, 1e-2);
  EXPECT_NEAR(after.Min.y + u.y * after.GetHeight(), pointer.y, 1e-2);
}

TEST(ViewZoom, PanStaysWithinThePhoto) {
  // Fitted: nothing moves.
  ViewZoom fitted;
  view_pan_by(fitted, 300, -200, kView, 4000, 3000, 1);
  EXPECT_EQ(fitted, ViewZoom{});

  ViewZoom z;
  view_zoom_at(z, 1, std::nullopt, kView, 4000, 3000, 1);
  view_pan_by(z, 100, 50, kView, 4000, 3000, 1);  // the photo follows the drag
  EXPECT_NEAR(z.center_x, 0.5f - 100.0f / 4000, 1e-6);
  EXPECT_NEAR(z.center_y, 0.5f - 50.0f / 3000, 1e-6);
  EXPECT_EQ(z.factor, 1);
  EXPECT_FALSE(z.fitted);
  view_pan_by(z, 1e6f, 1e6f, kView, 4000, 3000, 1);  // stops at the left and top edges
  EXPECT_FLOAT_EQ(z.center_x, 1000.0f / (2 * 4000));
  EXPECT_FLOAT_EQ(z.center_y, 800.0f / (2 * 3000));
  Rect photo = view_photo_rect(z, kView, 4000, 3000, 1);
  EXPECT_NEAR(photo.Min.x, 0, 1e-3);
  EXPECT_NEAR(photo.Min.y, 0, 1e-3);
  view_pan_by(z, -1e6f, -1e6f, kView, 4000, 3000, 1);
  photo = view_photo_rect(z, kView, 4000, 3000, 1);
  EXPECT_NEAR(photo.Max.x, 1000, 1e-2);
  EXPECT_NEAR(photo.Max.y, 800, 1e-2);

  // A photo no wider than the view (plus half a point) stays centred on that axis.
  ViewZoom narrow;
  view_zoom_at(narrow, 1, std::nullopt, kView, 1000.4f, 3000, 1);
  view_pan_by(narrow, 250, 0, kView, 1000.4f, 3000, 1);
  EXPECT_EQ(narrow.center_x, 0.5f);
}

TEST(ViewZoom, DegenerateSizesNeverDivideByZero) {
  for (Rect view : {Rect(0, 0, 0, 0), Rect(0, 0, -5, 100), kView}) {
    for (float iw : {0.0f, -3.0f, 4000.0f}) {
      ViewZoom z;
      view_zoom_at(z, 3, Vec2(10, 10), view, iw, 0, 1);
      view_pan_by(z, 40, 40, view, iw, 0, 1);
      EXPECT_TRUE(std::isfinite(z.center_x) && std::isfinite(z.center_y) && std::isfinite(z.factor));
      EXPECT_EQ(z.center_y, 0.5f);
    }
  }
}

}  // namespace
}  // namespace fotarium::app::ui
