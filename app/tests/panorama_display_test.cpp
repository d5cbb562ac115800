// Opens the real window under a virtual X server and draws the look-around view of the test
// panorama in every direction, and the copy-area selection over a photo; saves screenshots to
// build/test-artifacts/ and checks the colours where the view looks and the dimmed bands.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/gl_texture.h"
#include "app/state/app_state.h"
#include "app/tests/display_window.h"
#include "app/tests/screen_colors.h"
#include "app/ui/panorama/make_360_photo.h"
#include "app/ui/panorama/panorama_view.h"
#include "app/ui/preview/copy_area.h"
#include "app/ui/theme.h"

namespace fotarium::app {
namespace {

using testing::Rgb;
using ui::kit::Rect;
using ui::kit::Vec2;

class PanoramaOnScreen : public ::testing::TestWithParam<const char*> {};

ColorImage as_color_image(const media::RgbaImage& image) { return ColorImage{image.width, image.height, image.pixels}; }

TEST_P(PanoramaOnScreen, EachDirectionShowsItsQuarterOfThePattern) {
  std::unique_ptr<Window> window = testing::open_test_window(900, 600, GetParam());
  ASSERT_NE(window, nullptr);
  const std::string scale = GetParam();
  TextureHandle texture = gl_texture_uploader()("panorama", as_color_image(ui::panorama_test_pattern()));
  ASSERT_NE(texture, nullptr);

  struct Case {
    const char* name;
    ui::LookAngles look;
    Rgb colour;  // a little right of and above the centre, clear of the white lines
  } cases[] = {
      {"ahead", {0, 0, 90}, {60, 90, 210}},       {"right", {90, 0, 90}, {220, 190, 60}},
      {"behind", {180, 0, 90}, {200, 60, 60}},    {"left", {270, 0, 90}, {60, 170, 80}},
      {"down", {0, -60, 90}, {30, 45, 105}},      {"wide", {0, 10, 110}, {60, 90, 210}},
  };
  const Rect view(50, 40, 850, 560);
  for (const Case& c : cases) {
    ui::LookAngles look = c.look;
    std::string label;
    auto draw = [&](ui::kit::Context& ctx) {
      ctx.area("pano", ui::kit::Layer::background, ctx.screen_rect(), [&](ui::kit::Ui& u) {
        u.painter().rect_filled(ctx.screen_rect(), 0, ui::kit::rgb(20, 20, 20));
        ui::panorama_view(u, view, reinterpret_cast<ImTextureID>(texture->id()), look, u.make_id("pano"));
        label = ui::look_label(look);
        u.painter().text(ui::kit::FontFamily::text, 13, Vec2(60, 570), ui::kit::rgb(255, 255, 255), label);
      });
    };
    for (int i = 0; i < 3; ++i) window->frame(draw, false);
    window->capture_next_frame();
    window->frame(draw, false);
    Screenshot shot = window->last_frame_pixels();
    ASSERT_GT(shot.width, 0);
    std::string file = std::string("panorama-") + c.name + "-" + scale + "x.png";
    EXPECT_TRUE(testing::save_test_artifact(shot, file));
    float s = window->ui_scale();
    auto at_point = [&](Vec2 p) { return testing::pixel_at_point(shot, s, p); };
    Vec2 sample(view.GetCenter().x + 30, view.GetCenter().y - 40);
    if (c.look.pitch < 0) sample.y = view.GetCenter().y + 40;
    Rgb seen = at_point(sample);
    EXPECT_LE(testing::distance(seen, c.colour), 16) << file << ": " << seen.r << "," << seen.g << "," << seen.b;
    // Outside the view's rectangle nothing of the picture is drawn.
    EXPECT_LE(testing::distance(at_point(Vec2(20, 20)), Rgb{20, 20, 20}), 2) << file;
  }
}

TEST_P(PanoramaOnScreen, TheCopyAreaSelectionDimsAllButTheRectangle) {
  std::unique_ptr<Window> window = testing::open_test_window(900, 600, GetParam());
  ASSERT_NE(window, nullptr);
  const std::string scale = GetParam();
  media::RgbaImage grey{std::vector<std::uint8_t>(64 * 48 * 4, 200), 64, 48};
  for (std::size_t i = 3; i < grey.pixels.size(); i += 4) grey.pixels[i] = 255;
  TextureHandle texture = gl_texture_uploader()("photo", as_color_image(grey));
  ASSERT_NE(texture, nullptr);
  AppState state;
  ui::copy_area_select();
  {
    std::lock_guard lock(ui::copy_area_selection_mutex());
    ui::copy_area_selection().has_rect = true;
    ui::copy_area_selection().rect = {0.25f, 0.25f, 0.75f, 0.75f};
  }
  const Rect area(0, 0, 900, 600);
  const Rect photo(150, 75, 750, 525);
  auto draw = [&](ui::kit::Context& ctx) {
    ctx.area("viewer", ui::kit::Layer::background, ctx.screen_rect(), [&](ui::kit::Ui& u) {
      u.painter().rect_filled(area, 0, ui::kit::rgb(0, 0, 0));
      u.painter().draw_list()->AddImage(reinterpret_cast<ImTextureID>(texture->id()), photo.Min, photo.Max);
      ui::copy_area_frame(u, state, area, photo, "/nowhere/photo.jpg", "photo.jpg");
    });
  };
  for (int i = 0; i < 3; ++i) window->frame(draw, false);
  window->capture_next_frame();
  window->frame(draw, false);
  ui::copy_area_end();
  Screenshot shot = window->last_frame_pixels();
  ASSERT_GT(shot.width, 0);
  EXPECT_TRUE(testing::save_test_artifact(shot, "copy-area-" + scale + "x.png"));
  float s = window->ui_scale();
  auto at_point = [&](Vec2 p) { return testing::pixel_at_point(shot, s, p); };
  // Inside the rectangle the photo as it is; outside, black at alpha 130 over it.
  EXPECT_LE(testing::distance(at_point(Vec2(450, 300)), Rgb{200, 200, 200}), 3);
  int dimmed = static_cast<int>(std::lround(200 * (255 - 130) / 255.0));
  EXPECT_LE(testing::distance(at_point(Vec2(200, 500)), Rgb{dimmed, dimmed, dimmed}), 3);
  EXPECT_LE(testing::distance(at_point(Vec2(700, 300)), Rgb{dimmed, dimmed, dimmed}), 3);
  // The rectangle's white outline, 2 points inside its edge.
  EXPECT_LE(testing::distance(at_point(Vec2(451, 188.5f)), Rgb{255, 255, 255}), 3);
  // Copy Area is blue once there is a rectangle.
  EXPECT_LE(testing::distance(at_point(Vec2(468, 34)), Rgb{10, 100, 216}), 3);
}

INSTANTIATE_TEST_SUITE_P(Scales, PanoramaOnScreen, ::testing::Values("1", "2"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string("x") + info.param;
                         });

}  // namespace
}  // namespace fotarium::app
