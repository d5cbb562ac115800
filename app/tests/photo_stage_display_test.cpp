// Opens the real window under a virtual X server and draws photo stages as the viewer
// shows them: a generated photo at fit with its bar of buttons, stars, a toggle and labels
// in several scripts; a photo that could not be shown; one still loading with a mark flash
// over it; and mark pills of both sizes. Saves the screenshots to build/test-artifacts/ at
// one and two pixels per point and checks the picture and the bar in place.
#include <gtest/gtest.h>

#include <cmath>

#include "app/cull/photo_stage.h"
#include "app/cull/stage_bar.h"
#include "app/cull/stage_flash.h"
#include "app/gl_texture.h"
#include "app/tests/display_window.h"
#include "app/tests/screen_colors.h"

namespace fotarium::app {
namespace {

using testing::Rgb;
using ui::kit::Rect;
using ui::kit::Vec2;
namespace kit = ui::kit;

// Left half blue, right half orange, with a white disc in the middle.
ColorImage generated_photo(std::uint32_t width, std::uint32_t height) {
  ColorImage image{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      float dx = static_cast<float>(x) - width / 2.0f, dy = static_cast<float>(y) - height / 2.0f;
      bool disc = std::sqrt(dx * dx + dy * dy) < std::min(width, height) / 6.0f;
      bool left = x < width / 2;
      std::uint8_t* px = &image.pixels[(std::size_t{y} * width + x) * 4];
      px[0] = disc ? 255 : left ? 30 : 230;
      px[1] = disc ? 255 : left ? 90 : 130;
      px[2] = disc ? 255 : left ? 200 : 40;
      px[3] = 255;
    }
  }
  return image;
}

class Pictures : public cull::StagePictures {
 public:
  explicit Pictures(TextureHandle texture) : texture_(std::move(texture)) {}
  std::optional<cull::StageTexture> decoded(const core::MediaFile& f) override {
    if (f.name != "harbour.jpg") return std::nullopt;
    return cull::StageTexture{texture_, 1500, 1000, Quality::Display};
  }
  bool failed(const core::MediaFile& f, Quality q) override {
    return f.name.starts_with("broken") && q == Quality::Display;
  }
  std::optional<Vec2> photo_size(const core::MediaFile& f) override {
    if (f.name == "harbour.jpg") return Vec2(6000, 4000);
    return std::nullopt;
  }
  std::optional<cull::StageTexture> thumbnail(const core::MediaFile&) override { return std::nullopt; }

 private:
  TextureHandle texture_;
};

class StageOnScreen : public ::testing::TestWithParam<const char*> {};

TEST_P(StageOnScreen, PhotoBarCardSpinnerFlashAndPills) {
  std::unique_ptr<Window> window = testing::open_test_window(1200, 800, GetParam());
  ASSERT_NE(window, nullptr);
  const std::string scale = GetParam();
  window->context().use_dark(true);
  TextureHandle texture = gl_texture_uploader()("harbour", generated_photo(1500, 1000));
  ASSERT_NE(texture, nullptr);
  Pictures pictures(texture);

  core::MediaFile photo, broken, loading;
  photo.name = "harbour.jpg";
  broken.name = "broken-港口-гавань.jpg";
  loading.name = "loading.jpg";
  cull::ViewZoom zooms[3];
  cull::SwipeState swipes[3];
  const Rect main(0, 0, 800, 700), card(800, 0, 1200, 350), spinner(800, 350, 1200, 700);
  std::optional<cull::StageFlash> flash;
  std::vector<cull::StageBarGroup> groups = {
      {cull::StageIconButton{"Previous", true, 1}, cull::StageIconButton{"Next", false, 2}},
      {cull::StageButton{"Pick", "Pick (P)", 9, cull::StageIconMode::tinted, kit::rgb(74, 224, 106), true, true},
       cull::StageButton{"Отклонить", "", 10, cull::StageIconMode::plain, {}, false, true}},
      {cull::StageStars{3, ""}},
      {cull::StageText{"3 / 12"}, cull::StageToggle{"標記", "", true}, cull::StageToggle{"تحديد", "", false}},
  };
  cull::StageOutput out;
  cull::StageBarOutput bar;
  auto draw = [&](kit::Context& ctx) {
    if (!flash) flash = cull::StageFlash{"Marked", ctx.time(), kit::rgba(201, 155, 242, 255), 35};
    ctx.area("stage", kit::Layer::background, ctx.screen_rect(), [&](kit::Ui& u) {
      u.painter().rect_filled(ctx.screen_rect(), 0, kit::rgba(14, 14, 16, 255));
      cull::StageRequest r;
      r.rect = main;
      r.id = 1;
      r.file = &photo;
      out = cull::photo_stage(u, pictures, zooms[0], swipes[0], r);
      r.rect = card;
      r.id = 2;
      r.file = &broken;
      cull::photo_stage(u, pictures, zooms[1], swipes[1], r);
      r.rect = spinner;
      r.id = 3;
      r.file = &loading;
      r.background = kit::rgba(236, 236, 238, 255);
      r.dark = false;
      cull::photo_stage(u, pictures, zooms[2], swipes[2], r);
      cull::stage_flash_paint(u, spinner, flash);
      bar = cull::stage_bar(u, 7, main.GetCenter().x, main.Max.y - 14, groups, cull::stage_bar_viewer_style());
      kit::Painter p = u.painter();
      cull::paint_mark_pill(p, 20, 760, 20, {3, core::Flag::Pick});
      cull::paint_mark_pill(p, 120, 760, 15, {4, std::nullopt});
      cull::paint_mark_pill(p, 200, 760, 20, {std::nullopt, core::Flag::Reject});
      cull::paint_mark_pill(p, 260, 760, 15, {5, core::Flag::Reject});
    });
  };
  for (int i = 0; i < 4; ++i) window->frame(draw, false);
  window->capture_next_frame();
  window->frame(draw, false);
  Screenshot shot = window->last_frame_pixels();
  ASSERT_GT(shot.width, 0);
  EXPECT_TRUE(testing::save_test_artifact(shot, "photo-stage-" + scale + "x.png"));

  float s = window->ui_scale();
  auto at_point = [&](Vec2 p) { return testing::pixel_at_point(shot, s, p); };
  // The 6000 × 4000 photo fits the 800 × 700 stage: 800 wide, centred vertically.
  float top = (700 - 800.0f * 4000 / 6000) / 2;
  EXPECT_NEAR(out.picture_rect.Min.y, top, 0.01f);
  EXPECT_LE(testing::distance(at_point(Vec2(100, top + 40)), Rgb{30, 90, 200}), 8);
  EXPECT_LE(testing::distance(at_point(Vec2(700, top + 40)), Rgb{230, 130, 40}), 8);
  EXPECT_LE(testing::distance(at_point(Vec2(400, 350)), Rgb{255, 255, 255}), 8);
  // Above the picture the stage's background shows.
  EXPECT_LE(testing::distance(at_point(Vec2(400, top / 2)), Rgb{14, 14, 16}), 4);
  // The bar sits 14 points above the stage's bottom, centred, 48 tall.
  EXPECT_NEAR(bar.bar_rect.Max.y, 686, 0.01f);
  EXPECT_NEAR(bar.bar_rect.GetCenter().x, 400, 1);
}

INSTANTIATE_TEST_SUITE_P(Scales, StageOnScreen, ::testing::Values("1", "2"));

}  // namespace
}  // namespace fotarium::app
