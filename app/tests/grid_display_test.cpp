// Opens the real window under a virtual X server and draws the thumbnail grid of a project
// of generated pictures grouped by kind: badges of every sort, a placeholder, a group
// header and two selected tiles, in both looks at one and two pixels per point. Saves the
// screenshots to build/test-artifacts/ and checks the selection ring and a picture in place.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <stb/stb_image_write.h>

#include "app/gl_texture.h"
#include "app/state/app_state.h"
#include "app/state/projects.h"
#include "app/tests/display_window.h"
#include "app/tests/screen_colors.h"
#include "app/ui/grid/grid_view.h"
#include "app/ui/theme.h"
#include "core/scan/scan.h"

namespace fotarium::app {
namespace {

using testing::Rgb;
using ui::kit::Rect;
using ui::kit::Vec2;

// A picture of `width` × `height` whose colours run from `from` at the top left to `to` at
// the bottom right, with a light disc in the middle, so that a crop shows in the shot.
ColorImage generated_picture(std::uint32_t width, std::uint32_t height, Rgb from, Rgb to) {
  ColorImage image{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      float t = (static_cast<float>(x) / width + static_cast<float>(y) / height) / 2;
      float dx = static_cast<float>(x) - width / 2.0f, dy = static_cast<float>(y) - height / 2.0f;
      bool disc = std::sqrt(dx * dx + dy * dy) < std::min(width, height) / 5.0f;
      std::uint8_t* px = &image.pixels[(std::size_t{y} * width + x) * 4];
      px[0] = disc ? 250 : static_cast<std::uint8_t>(from.r + (to.r - from.r) * t);
      px[1] = disc ? 240 : static_cast<std::uint8_t>(from.g + (to.g - from.g) * t);
      px[2] = disc ? 200 : static_cast<std::uint8_t>(from.b + (to.b - from.b) * t);
      px[3] = 255;
    }
  }
  return image;
}

void add_grid_project(AppState& state) {
  core::MediaProject project;
  project.id = "p";
  project.name = "Generated";
  project.path = "/photos/generated";
  const char* names[] = {"harbour.jpg", "portrait.jpg", "panorama.jpg", "rejected.jpg", "sunset.jpg",
                         "market.heic", "forest.jpg",   "clip.mp4",     "interview.mov", "no-length.mp4"};
  for (const char* name : names) project.files.push_back(core::make_media_file(project, name, 2'400'000, 1.6e12));
  auto& f = project.files;
  f[0].favorite = true;
  f[0].marked = true;
  f[0].rating = 4;
  f[1].flag = core::Flag::Pick;
  f[2].panorama = true;
  f[3].flag = core::Flag::Reject;
  f[3].rating = 3;
  f[4].captured = 1.7e12;
  f[7].duration = 59.6;
  f[7].marked = true;
  f[8].duration = 3725;
  f[8].favorite = true;
  state.library.projects.push_back(std::move(project));
  state.current_project = "p";
  state.settings.library.group = core::GroupBy::Kind;
  state.selection = {state.library.projects[0].files[1].id, state.library.projects[0].files[7].id};
}

void install_pictures(AppState& state) {
  TextureUploader upload = gl_texture_uploader();
  struct Picture {
    std::size_t file;
    std::uint32_t width, height;
    Rgb from, to;
  } pictures[] = {
      {0, 400, 300, {20, 90, 160}, {200, 120, 40}},  {1, 300, 400, {120, 40, 90}, {240, 200, 120}},
      {2, 800, 200, {30, 120, 60}, {160, 220, 250}}, {3, 400, 300, {90, 90, 90}, {200, 60, 40}},
      {4, 400, 266, {250, 120, 30}, {60, 20, 90}},   {6, 300, 300, {10, 80, 30}, {140, 200, 90}},
      {7, 320, 180, {10, 10, 40}, {90, 160, 220}},   {8, 320, 180, {60, 30, 20}, {220, 170, 120}},
  };
  for (const Picture& p : pictures) {
    const core::MediaFile& file = state.library.projects[0].files[p.file];
    ColorImage image = generated_picture(p.width, p.height, p.from, p.to);
    TextureHandle texture = upload(file.name, image);
    ASSERT_NE(texture, nullptr);
    for (std::uint32_t size_class : thumbnail_size_classes) {
      state.thumbnails.textures[ThumbnailKey{file.path, 0, size_class}] =
          CachedTexture{texture, static_cast<float>(p.width), static_cast<float>(p.height), 0};
    }
  }
}

class GridOnScreen : public ::testing::TestWithParam<const char*> {};

TEST_P(GridOnScreen, GroupsBadgesAndSelectionInBothLooks) {
  std::unique_ptr<Window> window = testing::open_test_window(1280, 860, GetParam());
  ASSERT_NE(window, nullptr);
  const std::string scale = GetParam();
  AppState state;
  add_grid_project(state);
  install_pictures(state);
  ui::GridHost host;

  for (bool dark : {false, true}) {
    window->context().use_dark(dark);
    const ui::ThemeColors& c = ui::theme_colors(dark);
    auto draw = [&](ui::kit::Context& ctx) {
      ctx.area("grid", ui::kit::Layer::background, ctx.screen_rect(), [&](ui::kit::Ui& u) {
        u.painter().rect_filled(ctx.screen_rect(), 0, c.background);
        ui::grid_view(u, state, host);
      });
    };
    for (int i = 0; i < 4; ++i) window->frame(draw, false);
    window->capture_next_frame();
    window->frame(draw, false);
    Screenshot shot = window->last_frame_pixels();
    ASSERT_GT(shot.width, 0);
    std::string file = std::string("grid-") + (dark ? "dark" : "light") + "-" + scale + "x.png";
    EXPECT_TRUE(testing::save_test_artifact(shot, file));

    float s = window->ui_scale();
    auto at_point = [&](Vec2 p) { return testing::pixel_at_point(shot, s, p); };
    auto as_rgb = [](ui::kit::Color color) { return Rgb{color.r, color.g, color.b}; };
    // Groups by kind: "Videos" first, then "Images". 1280 wide: 5 columns of 235 × 147.
    const float tile_w = 235, picture_h = 147, row_h = 207;
    const float videos_top = 16 + 40, images_top = videos_top + row_h + 40;
    // The selected video (the first tile) wears the accent ring just outside its picture.
    EXPECT_LE(testing::distance(at_point(Vec2(20 - 1.5f, videos_top + picture_h / 2)), as_rgb(c.accent)), 40)
        << file;
    // An unselected tile has none: the background shows there.
    EXPECT_LE(testing::distance(at_point(Vec2(20 + tile_w + 16 - 1.5f, videos_top + picture_h / 2)),
                                as_rgb(c.background)),
              6)
        << file;
    // The middle of "forest.jpg"'s square picture is the generated light disc.
    EXPECT_LE(testing::distance(at_point(Vec2(20 + tile_w / 2 + 2, images_top + picture_h / 2 + 2)), Rgb{250, 240, 200}),
              12)
        << file;
  }
}

// The grid's other faces: no file matching the search, and a sealed locked folder.
TEST_P(GridOnScreen, NoMatchAndLockedFolder) {
  std::unique_ptr<Window> window = testing::open_test_window(900, 600, GetParam());
  ASSERT_NE(window, nullptr);
  const std::string scale = GetParam();
  AppState state;
  add_grid_project(state);
  set_search_text(state, "no such name");
  struct Locked : ui::GridHost {
    bool locked = false;
    ui::FolderLockState folder_lock_state(const std::string&) override {
      return locked ? ui::FolderLockState::locked : ui::FolderLockState::not_locked;
    }
  } host;
  for (bool locked : {false, true}) {
    host.locked = locked;
    if (locked) {
      set_search_text(state, "");
      state.collection = {Collection::Kind::disk, "Vault"};
    }
    for (bool dark : {false, true}) {
      window->context().use_dark(dark);
      const ui::ThemeColors& c = ui::theme_colors(dark);
      auto draw = [&](ui::kit::Context& ctx) {
        ctx.area("grid", ui::kit::Layer::background, ctx.screen_rect(), [&](ui::kit::Ui& u) {
          u.painter().rect_filled(ctx.screen_rect(), 0, c.background);
          ui::grid_view(u, state, host);
        });
      };
      for (int i = 0; i < 4; ++i) window->frame(draw, false);
      window->capture_next_frame();
      window->frame(draw, false);
      Screenshot shot = window->last_frame_pixels();
      ASSERT_GT(shot.width, 0);
      std::string file = std::string("grid-") + (locked ? "locked-" : "no-match-") + (dark ? "dark" : "light") + "-" +
                         scale + "x.png";
      EXPECT_TRUE(testing::save_test_artifact(shot, file));
    }
  }
  EXPECT_FALSE(sheet_open(state.sheet)) << "nothing was clicked";
}

INSTANTIATE_TEST_SUITE_P(Scales, GridOnScreen, ::testing::Values("1", "2"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string("x") + info.param;
                         });

}  // namespace
}  // namespace fotarium::app
