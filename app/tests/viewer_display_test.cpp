// Opens the real window under a virtual X server and shows a real JPEG with a non-Latin name
// in the viewer, with the information panel beside it, at one and two pixels per point.
// Saves the screenshots to build/test-artifacts/ and checks the dark surround, the photo in
// the middle of the picture area, the bottom bar and the panel.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <SDL_keycode.h>

#include "app/gl_texture.h"
#include "app/state/app_state.h"
#include "app/state/projects.h"
#include "app/state/selection.h"
#include "app/state/tests/state_fixtures.h"
#include "app/state/view_cache.h"
#include "app/tests/display_window.h"
#include "app/tests/screen_colors.h"
#include "app/ui/frame/root_frame.h"
#include "app/ui/preview/viewer_frame.h"

namespace fotarium::app {
namespace {

using testing::Rgb;
using ui::kit::Rect;
using ui::kit::Vec2;

class ViewerOnScreen : public ::testing::TestWithParam<const char*> {};

TEST_P(ViewerOnScreen, ARealPhotoWithTheInfoPanel) {
  std::unique_ptr<Window> window = testing::open_test_window(1280, 860, GetParam());
  ASSERT_NE(window, nullptr);
  const std::string scale = GetParam();
  testing::TempStorage storage;
  const std::filesystem::path photos = storage / "Фото";
  const std::string name = "Пейзаж 風景.jpg";
  testing::make_jpeg(photos / name, 1600, 1000);
  testing::make_jpeg(photos / "next.jpg", 800, 600);

  StateStartOptions options = testing::test_options(2);
  options.upload = gl_texture_uploader();
  std::unique_ptr<AppState> state = state_start(std::move(options));
  ASSERT_TRUE(add_project_folder(*state, photos.string()));
  auto scanned = [&] {
    const core::MediaProject* project = current_project(*state);
    return project != nullptr && project->files.size() == 2 && state->scanning.empty();
  };
  ASSERT_TRUE(testing::run_frames_until(*state, scanned));
  std::string id;
  for (const core::MediaFile& file : current_project(*state)->files) {
    if (file.name == name) id = file.id;
  }
  ASSERT_FALSE(id.empty());
  open_in_viewer(*state, id);

  ui::ViewerHost host;
  auto draw = [&](ui::kit::Context& ctx) {
    ASSERT_TRUE(state->viewer_file);
    Rect rect = ui::snap_rect(ctx.screen_rect());
    rect.Max.x -= ui::preview_info_width;
    ui::viewer_frame(ctx, *state, host, *state->viewer_file, rect, {}, false);
  };
  // Frames until the photo is on screen; the work of the state runs between them.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < until) {
    testing::run_frame(*state);
    window->frame(draw, false);
    const ui::ViewerState& viewer = ui::find_viewer_cell(window->context())->viewer;
    if (viewer.loaded == 1 || viewer.loaded == 2) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_NE(ui::find_viewer_cell(window->context())->viewer.loaded, 0) << "the photo never arrived";
  for (int i = 0; i < 3; ++i) window->frame(draw, false);
  window->capture_next_frame();
  window->frame(draw, false);
  Screenshot shot = window->last_frame_pixels();
  ASSERT_GT(shot.width, 0);
  const std::string file = "viewer-photo-" + scale + "x.png";
  EXPECT_TRUE(testing::save_test_artifact(shot, file));

  const float s = window->ui_scale();
  auto at_point = [&](Vec2 p) { return testing::pixel_at_point(shot, s, p); };
  const float width = static_cast<float>(shot.width) / s, height = static_cast<float>(shot.height) / s;
  const float viewer_right = width - ui::preview_info_width;
  // The surround of the picture: the viewer's own near-black.
  EXPECT_LE(testing::distance(at_point(Vec2(8, 66)), Rgb{14, 14, 16}), 6) << file;
  // The photo (a red-to-blue gradient) fills the middle of the picture area.
  const Rgb middle = at_point(Vec2(viewer_right / 2, 60 + (height - 136) / 2));
  EXPECT_GT(testing::distance(middle, Rgb{14, 14, 16}), 80) << file;
  // The bar floats over the bottom band, centred on the viewer.
  EXPECT_LE(testing::distance(at_point(Vec2(viewer_right / 2, height - 14 - 3)), Rgb{33, 33, 35}), 30) << file;
  // The information panel's fill, right of the viewer.
  EXPECT_LE(testing::distance(at_point(Vec2(viewer_right + 150, height - 30)), Rgb{26, 26, 28}), 6) << file;
  // The bar fits inside the viewer: its ends are the viewer's background.
  EXPECT_LE(testing::distance(at_point(Vec2(4, height - 14 - 24)), Rgb{14, 14, 16}), 6) << file;
  EXPECT_LE(testing::distance(at_point(Vec2(viewer_right - 4, height - 14 - 24)), Rgb{14, 14, 16}), 6) << file;
  EXPECT_TRUE(state->viewer_file) << "nothing closed the viewer";

  // ← to the photo before, then M: the mark's flash over the picture.
  std::vector<ui::kit::KeyEvent> keys;
  for (SDL_Keycode key : {SDLK_LEFT, SDLK_m}) {
    ui::kit::KeyEvent e;
    e.key = key;
    e.pressed = true;
    keys.push_back(e);
  }
  auto press = [&](ui::kit::Context& ctx) {
    Rect rect = ui::snap_rect(ctx.screen_rect());
    rect.Max.x -= ui::preview_info_width;
    ui::viewer_frame(ctx, *state, host, *state->viewer_file, rect, keys, false);
    keys.clear();
  };
  window->frame(press, false);
  for (int i = 0; i < 30 && ui::find_viewer_cell(window->context())->viewer.loaded == 0; ++i) {
    testing::run_frame(*state);
    window->frame(draw, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  window->capture_next_frame();
  window->frame(draw, false);
  const std::string marked = "viewer-marked-" + scale + "x.png";
  EXPECT_TRUE(testing::save_test_artifact(window->last_frame_pixels(), marked));
  const core::MediaFile* open = current_project_file(*state, *state->viewer_file);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->name, "next.jpg");
  EXPECT_TRUE(open->marked);
}

INSTANTIATE_TEST_SUITE_P(Scales, ViewerOnScreen, ::testing::Values("1", "2"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string("x") + info.param;
                         });

}  // namespace
}  // namespace fotarium::app
