#include "app/cull/photo_stage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/tests/ui_harness.h"

namespace fotarium::app::cull {
namespace {

using kit::Rect;
using kit::Vec2;
using ui::testing::UiHarness;

TEST(ZoomLadder, StopsBothWays) {
  struct Case {
    float current, fit;
    ZoomDirection direction;
    float expected;
  };
  const auto in = ZoomDirection::in, out = ZoomDirection::out;
  const std::vector<Case> cases = {
      // A fit of 0.3 joins the ladder 0.333 … 8.
      {1.0f, 0.3f, out, 0.667f},
      {1.0f, 0.3f, in, 1.5f},
      {0.3f, 0.3f, out, 0.3f},
      {0.3f, 0.3f, in, 0.333f},
      {0.32f, 0.3f, in, 0.5f},  // 0.333 is within 10 % of 0.32
      {0.5f, 0.3f, out, 0.333f},
      {0.36f, 0.3f, out, 0.3f},  // 0.333 is within 10 % of 0.36
      {8.0f, 0.3f, in, 8.0f},
      {8.0f, 0.3f, out, 6.0f},
      // A fit above 8 is no stop; the floor is actual size.
      {1.0f, 9.0f, out, 1.0f},
      {1.0f, 9.0f, in, 1.5f},
      {6.0f, 9.0f, in, 8.0f},
      // A fit below 0.1 is a stop below the ladder's first level.
      {0.1f, 0.05f, out, 0.05f},
      {0.05f, 0.05f, in, 0.1f},
      {0.05f, 0.05f, out, 0.05f},
      // Between stops and off the ladder.
      {2.5f, 0.25f, in, 3.0f},
      {2.5f, 0.25f, out, 2.0f},
      {0.26f, 0.25f, out, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.current) + " fit " + std::to_string(c.fit) +
                 (c.direction == in ? " in" : " out"));
    EXPECT_FLOAT_EQ(zoom_ladder_step(c.current, c.fit, c.direction), c.expected);
  }
}

TEST(PhotoStageMath, SwipeReleaseThresholds) {
  struct Case {
    Vec2 drag;
    bool previous, next;
    int step;
    float offset;
  };
  // The stage is 1000 points wide: a counted swipe starts the new photo 1032 points over.
  const std::vector<Case> cases = {
      {{-79, 0}, true, true, 0, -79},
      {{-80, 0}, true, true, 1, -80 + 1032},
      {{-80, 53}, true, true, 1, -80 + 1032},
      {{-80, 54}, true, true, 0, -80},          // not more than 1.5 × sideways
      {{-120, 80}, true, true, 0, -120},        // exactly 1.5 × is not more
      {{100, -10}, true, true, -1, 100 - 1032},
      {{100, 0}, false, true, 0, 25},           // a quarter only without a neighbour
      {{-200, 0}, true, false, 0, -50},
      {{-200, 0}, false, false, 0, -50},
      {{0, 300}, true, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.drag.x) + "," + std::to_string(c.drag.y));
    SwipeRelease r = swipe_release(c.drag, 1000, c.previous, c.next);
    EXPECT_EQ(r.step, c.step);
    EXPECT_FLOAT_EQ(r.offset, c.offset);
  }
}

TEST(PhotoStageMath, SettleEasesOutOverAFifthOfASecond) {
  SwipeState s;
  s.offset = 400;
  s.settle_start = 10.0;
  struct Case {
    double now;
    float shift;
    bool animating;
  };
  const std::vector<Case> cases = {
      {10.0, 400, true}, {10.1, 50, true}, {10.201, 0, false}, {11.0, 0, false}, {9.0, 400, true},
  };
  for (const Case& c : cases) {
    SwipeShift shift = swipe_shift(s, c.now, true, true);
    EXPECT_NEAR(shift.shift, c.shift, 0.01f) << c.now;
    EXPECT_EQ(shift.animating, c.animating) << c.now;
  }
  SwipeState dragging;
  dragging.swiping = true;
  dragging.drag = Vec2(-100, 5);
  EXPECT_FLOAT_EQ(swipe_shift(dragging, 0, true, true).shift, -100);
  EXPECT_FLOAT_EQ(swipe_shift(dragging, 0, true, false).shift, -25);
  EXPECT_FLOAT_EQ(swipe_shift(SwipeState{}, 0, true, true).shift, 0);
}

TEST(PhotoStageMath, ZoomRules) {
  // Fit scale: min(ppp·w/iw, ppp·h/ih, max(ppp, 1)); 1 when anything is degenerate.
  struct FitCase {
    Vec2 stage, picture;
    float ppp, fit;
  };
  const std::vector<FitCase> fits = {
      {{1000, 800}, {4000, 3000}, 1, 0.25f},  {{1000, 800}, {4000, 3000}, 2, 0.5f},
      {{1000, 800}, {500, 400}, 1, 1},        {{1000, 800}, {500, 400}, 2, 2},
      {{1000, 800}, {500, 400}, 0.5f, 1},     {{0, 800}, {4000, 3000}, 1, 1},
      {{1000, 800}, {0, 3000}, 1, 1},         {{1000, -5}, {4000, 3000}, 1, 1},
      {{300, 800}, {3000, 1000}, 1.5f, 0.15f},
  };
  for (const FitCase& c : fits)
    EXPECT_FLOAT_EQ(ui::view_fit_scale(c.stage, c.picture.x, c.picture.y, c.ppp), c.fit)
        << c.stage.x << " " << c.picture.x << " " << c.ppp;

  // Effective zoom: fit when fitted, else within min(fit, 1) … 8.
  struct EffCase {
    ViewZoom view;
    float fit_picture_width;  // picture 4000x3000 in 1000x800 at ppp 1 (fit 0.25) or 500x400 (fit 1)
    float expected;
  };
  const std::vector<EffCase> effs = {
      {ViewZoom{3, 0.5f, 0.5f, true}, 4000, 0.25f},  {ViewZoom{3, 0.5f, 0.5f, false}, 4000, 3},
      {ViewZoom{12, 0.5f, 0.5f, false}, 4000, 8},    {ViewZoom{0.1f, 0.5f, 0.5f, false}, 4000, 0.25f},
      {ViewZoom{0.5f, 0.5f, 0.5f, false}, 500, 1},
  };
  for (const EffCase& c : effs) {
    float h = c.fit_picture_width * 0.75f;
    if (c.fit_picture_width == 500) h = 400;
    EXPECT_FLOAT_EQ(ui::view_effective_zoom(c.view, Vec2(1000, 800), c.fit_picture_width, h, 1), c.expected);
  }

  // The centre clamp: 0.5 while the picture fits (with half a point of slack).
  struct ClampCase {
    float cx, dw, aw, expected;
  };
  const std::vector<ClampCase> clamps = {
      {0.1f, 1000.4f, 1000, 0.5f}, {0.1f, 2000, 1000, 0.25f}, {0.9f, 2000, 1000, 0.75f}, {0.6f, 2000, 1000, 0.6f},
  };
  for (const ClampCase& c : clamps) {
    EXPECT_FLOAT_EQ(clamp_view_centre(c.cx, 0.5f, c.dw, 10, c.aw, 100).x, c.expected);
    EXPECT_FLOAT_EQ(clamp_view_centre(0.5f, c.cx, 10, c.dw, 100, c.aw).y, c.expected);
  }

  // Toggle targets: to fit when zoomed, else actual size, or 2 when fit is about 1.
  EXPECT_FLOAT_EQ(zoom_toggle_target(0.25f, 0.25f), 1);
  EXPECT_FLOAT_EQ(zoom_toggle_target(1, 0.25f), 0.25f);
  EXPECT_FLOAT_EQ(zoom_toggle_target(1.01f, 1.0f), 2);
  EXPECT_FLOAT_EQ(zoom_toggle_target(0.99f, 0.985f), 2);
  EXPECT_FLOAT_EQ(zoom_toggle_target(2, 1.0f), 1);

  // One wheel line (50 points) away from the user zooms in by about 1.25; the clamp is 240.
  EXPECT_NEAR(wheel_zoom_factor(50), 1.2523f, 1e-3f);
  EXPECT_NEAR(wheel_zoom_factor(-50) * wheel_zoom_factor(50), 1, 1e-6f);
  EXPECT_FLOAT_EQ(wheel_zoom_factor(2000), wheel_zoom_factor(240));

  // The picture size: the loader's, else a texture's with a width, else 4 × 3.
  EXPECT_EQ(stage_picture_size(Vec2(6000, 4000), Vec2(512, 341)).x, 6000);
  EXPECT_EQ(stage_picture_size(Vec2(0, 4000), Vec2(512, 341)).x, 512);
  EXPECT_EQ(stage_picture_size(std::nullopt, Vec2(0, 341)).x, 4);
  EXPECT_EQ(stage_picture_size(std::nullopt, std::nullopt).y, 3);
}

TEST(PhotoStageMath, FullSizeOnlyWhenEnlargedBeyondTheDisplayDecode) {
  struct Case {
    Quality quality;
    bool failed;
    float texture_width, picture_width, zoom;
    bool wants;
  };
  const std::vector<Case> cases = {
      {Quality::Display, false, 2000, 6000, 1.0f, true},   // 6000 > 2200
      {Quality::Display, false, 2000, 6000, 0.25f, false}, // 1500 < 2200
      {Quality::Display, false, 5900, 6000, 8.0f, false},  // within 2 % of the photo
      {Quality::Display, false, 5885, 6000, 8.0f, false},
      {Quality::Display, false, 5800, 6000, 8.0f, true},
      {Quality::Display, true, 2000, 6000, 1.0f, false},   // the full decode failed
      {Quality::Full, false, 6000, 6000, 8.0f, false},
      {Quality::Thumbnail, false, 512, 6000, 1.0f, false},
      {Quality::Display, false, 0, 6000, 1.0f, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(stage_wants_full(c.quality, c.failed, c.texture_width, c.picture_width, c.zoom), c.wants)
        << c.texture_width << " " << c.zoom;
}

TEST(PhotoStageMath, PlainWheelLeavesCtrlOut) {
  UiHarness h;
  auto wheel = [](Vec2 d, kit::WheelUnit unit, bool ctrl) {
    kit::WheelEvent e;
    e.delta = d;
    e.unit = unit;
    e.modifiers.ctrl = e.modifiers.command = ctrl;
    return e;
  };
  h.wheel = {wheel({0, 1}, kit::WheelUnit::lines, false), wheel({0, 1}, kit::WheelUnit::pages, false),
             wheel({3, 7}, kit::WheelUnit::points, false), wheel({0, 5}, kit::WheelUnit::lines, true)};
  Vec2 seen;
  h.frame([&](kit::Ui& ui) { seen = plain_wheel_delta(ui.ctx()); });
  EXPECT_FLOAT_EQ(seen.x, 3);
  EXPECT_FLOAT_EQ(seen.y, 50 + 400 + 7);
}

class FakeTexture : public Texture {
 public:
  std::uintptr_t id() const override { return 1; }
};

// Pictures of a known size for every file: a display decode, a failure or a thumbnail.
class FakePictures : public StagePictures {
 public:
  std::optional<StageTexture> decoded(const core::MediaFile& f) override {
    if (f.name == "failed.jpg" || f.name == "thumb.jpg" || f.name == "none.jpg") return std::nullopt;
    return StageTexture{texture, 2000, 1500, Quality::Display};
  }
  bool failed(const core::MediaFile& f, Quality q) override {
    return f.name == "failed.jpg" && q == Quality::Display;
  }
  std::optional<Vec2> photo_size(const core::MediaFile& f) override {
    if (f.name == "none.jpg" || f.name == "thumb.jpg") return std::nullopt;
    return Vec2(4000, 3000);
  }
  std::optional<StageTexture> thumbnail(const core::MediaFile& f) override {
    ++thumbnails_asked;
    if (f.name == "thumb.jpg") return StageTexture{texture, 512, 256, Quality::Display};
    return std::nullopt;
  }
  TextureHandle texture = std::make_shared<FakeTexture>();
  int thumbnails_asked = 0;
};

core::MediaFile photo(const std::string& name) {
  core::MediaFile f;
  f.name = name;
  f.path = "/p/" + name;
  return f;
}

// A stage of 1000 × 800 points at the screen's top-left, driven frame by frame.
struct StageDriver {
  UiHarness h{true};
  FakePictures pictures;
  ViewZoom view;
  SwipeState swipe;
  core::MediaFile current = photo("b.jpg"), prev = photo("a.jpg"), next = photo("c.jpg");
  StageRequest request;
  StageOutput out;
  StageDriver() {
    request.rect = Rect(0, 0, 1000, 800);
    request.id = 77;
    request.file = &current;
    request.previous = &prev;
    request.next = &next;
  }
  StageOutput frame() {
    h.frame([&](kit::Ui& ui) { out = photo_stage(ui, pictures, view, swipe, request); });
    return out;
  }
  // Presses at `from`, moves in `steps` equal steps by `by`, releases; the release frame's output.
  StageOutput drag(Vec2 from, Vec2 by, int steps = 4) {
    h.move_to(from);
    frame();
    h.press();
    frame();
    for (int i = 1; i <= steps; ++i) {
      h.move_to(Vec2(from.x + by.x * i / steps, from.y + by.y * i / steps));
      frame();
    }
    h.release();
    return frame();
  }
};

TEST(PhotoStage, SwipesAskForTheNeighbourAndSettle) {
  struct Case {
    Vec2 by;
    bool has_next;
    int step;
  };
  const std::vector<Case> cases = {
      {{-79, 0}, true, 0}, {{-80, 50}, true, 1}, {{-120, 80}, true, 0}, {{150, 0}, true, -1}, {{-300, 0}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.by.x) + "," + std::to_string(c.by.y));
    StageDriver d;
    if (!c.has_next) d.request.next = nullptr;
    StageOutput out = d.drag(Vec2(500, 400), c.by);
    EXPECT_EQ(out.swipe_step, c.step);
    EXPECT_TRUE(d.view.fitted);  // a swipe is no pan
    EXPECT_FALSE(d.swipe.swiping);
    ASSERT_TRUE(d.swipe.settle_start.has_value());
    if (!c.has_next) {
      EXPECT_FLOAT_EQ(d.swipe.offset, -75);
    }
    // Later frames leave the step at 0 and the settle ends after 0.2 s.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(d.frame().swipe_step, 0);
    EXPECT_FALSE(d.swipe.settle_start.has_value());
  }
}

TEST(PhotoStage, DragPansAZoomedPhotoAndNeverSwipes) {
  StageDriver d;
  ui::view_zoom_at(d.view, 1.0f, std::nullopt, d.request.rect, 4000, 3000, 1);
  ViewZoom before = d.view;
  StageOutput out = d.drag(Vec2(500, 400), Vec2(-300, 0));
  EXPECT_EQ(out.swipe_step, 0);
  EXPECT_FALSE(d.view.fitted);
  // The picture follows the pointer: 300 points of a 4000-point-wide picture to the right.
  EXPECT_NEAR(d.view.center_x, before.center_x + 300.0f / 4000, 1e-4f);
  EXPECT_FALSE(d.swipe.settle_start.has_value());

  // Without swiping (compare tiles) a drag on a fitted photo changes nothing.
  StageDriver tile;
  tile.request.swipe = false;
  out = tile.drag(Vec2(500, 400), Vec2(-300, 0));
  EXPECT_EQ(out.swipe_step, 0);
  EXPECT_FALSE(out.view_changed);
  EXPECT_TRUE(tile.view.fitted);
}

TEST(PhotoStage, WheelZoomsAboutThePointer) {
  StageDriver d;
  d.h.move_to(Vec2(250, 200));
  d.frame();
  kit::WheelEvent e;
  e.delta = Vec2(0, 1);
  e.unit = kit::WheelUnit::lines;
  d.h.wheel = {e};
  // The picture point under the pointer before and after the zoom.
  auto point_under = [&](Vec2 p) {
    Rect r = ui::view_photo_rect(d.view, d.request.rect, 4000, 3000, 1);
    return Vec2((p.x - r.Min.x) / r.GetWidth(), (p.y - r.Min.y) / r.GetHeight());
  };
  Vec2 before = point_under(Vec2(250, 200));
  StageOutput out = d.frame();
  EXPECT_TRUE(out.view_changed);
  EXPECT_FALSE(d.view.fitted);
  EXPECT_NEAR(d.view.factor, 0.25f * std::exp(0.0045f * 50), 1e-5f);
  Vec2 after = point_under(Vec2(250, 200));
  EXPECT_NEAR(after.x, before.x, 1e-4f);
  EXPECT_NEAR(after.y, before.y, 1e-4f);
  // Turning it back returns to fit.
  e.delta = Vec2(0, -1);
  d.h.wheel = {e};
  d.frame();
  EXPECT_TRUE(d.view.fitted);
}

TEST(PhotoStage, TapAndDoubleClickToggleTheZoom) {
  auto click = [](StageDriver& d, Vec2 at) {
    d.h.move_to(at);
    d.frame();
    d.h.press();
    d.frame();
    d.h.release();
    return d.frame();
  };
  // The culling view: one tap goes to actual size around the tapped point, the next back.
  StageDriver cull;
  cull.request.tap_zoom = true;
  cull.request.double_click_zoom = false;
  click(cull, Vec2(250, 200));
  EXPECT_FALSE(cull.view.fitted);
  EXPECT_FLOAT_EQ(cull.view.factor, 1);
  EXPECT_LT(cull.view.center_x, 0.5f);
  EXPECT_LT(cull.view.center_y, 0.5f);
  click(cull, Vec2(250, 200));
  EXPECT_TRUE(cull.view.fitted);

  // The viewer: a single click does nothing, a double click zooms.
  StageDriver viewer;
  click(viewer, Vec2(600, 400));
  EXPECT_TRUE(viewer.view.fitted);
  viewer.h.time += 1.0;  // long after: again only a single click
  click(viewer, Vec2(600, 400));
  EXPECT_TRUE(viewer.view.fitted);
  click(viewer, Vec2(600, 400));
  EXPECT_FALSE(viewer.view.fitted);
  EXPECT_FLOAT_EQ(viewer.view.factor, 1);

  // A drag that ends on the stage is no tap.
  StageDriver dragged;
  dragged.request.tap_zoom = true;
  dragged.drag(Vec2(500, 400), Vec2(-40, 0));
  EXPECT_TRUE(dragged.view.fitted);
}

TEST(PhotoStage, PictureSourcesAndReport) {
  struct Case {
    std::string name;
    Quality quality;
    Vec2 texture_size, picture_size;
    int thumbnails_asked;
  };
  const std::vector<Case> cases = {
      {"b.jpg", Quality::Display, {2000, 1500}, {4000, 3000}, 0},
      {"thumb.jpg", Quality::Thumbnail, {512, 256}, {512, 256}, 1},  // sized by the thumbnail
      {"none.jpg", Quality::Thumbnail, {0, 0}, {4, 3}, 1},           // spinner, 4 × 3
      {"failed.jpg", Quality::Thumbnail, {0, 0}, {4000, 3000}, 0},   // the card, no thumbnail
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StageDriver d;
    d.current = photo(c.name);
    StageOutput out = d.frame();
    EXPECT_EQ(out.source_quality, c.quality);
    EXPECT_EQ(out.texture_size.x, c.texture_size.x);
    EXPECT_EQ(out.texture_size.y, c.texture_size.y);
    EXPECT_EQ(out.picture_size.x, c.picture_size.x);
    EXPECT_EQ(out.picture_size.y, c.picture_size.y);
    EXPECT_EQ(d.pictures.thumbnails_asked, c.thumbnails_asked);
    EXPECT_FALSE(out.view_changed);
  }
  // Fitted, a 4000 × 3000 photo fills the stage's width, centred: 1000 × 750 at y 25.
  StageDriver d;
  StageOutput out = d.frame();
  EXPECT_FLOAT_EQ(out.fit_scale, 0.25f);
  EXPECT_FLOAT_EQ(out.picture_rect.Min.y, 25);
  EXPECT_FLOAT_EQ(out.picture_rect.GetWidth(), 1000);
  EXPECT_FALSE(out.wants_full);
  // At actual size the 2000-pixel display decode is too small: the full one is wanted, and
  // the picture's rectangle is clipped to the stage.
  ui::view_zoom_at(d.view, 1.0f, std::nullopt, d.request.rect, 4000, 3000, 1);
  out = d.frame();
  EXPECT_TRUE(out.wants_full);
  EXPECT_FLOAT_EQ(out.picture_rect.GetWidth(), 1000);
  EXPECT_FLOAT_EQ(out.picture_rect.GetHeight(), 800);

  // A stage 0 points wide: fit 1 and nothing divides by zero.
  StageDriver empty;
  empty.request.rect = Rect(0, 0, 0, 800);
  out = empty.frame();
  EXPECT_FLOAT_EQ(out.fit_scale, 1);
  EXPECT_TRUE(std::isfinite(out.picture_rect.Min.x));
}

}  // namespace
}  // namespace fotarium::app::cull
