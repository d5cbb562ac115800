// The view-mode switch, the filter bar and the sidebar's folder tree in the real window
// under a virtual X server, in both looks and at one and two pixels per point: screenshots
// go to the test artifacts, and the switch's fills are checked against the palette.
#include <gtest/gtest.h>

#include "app/automation/tests/state_fixture.h"
#include "app/tests/display_window.h"
#include "app/ui/sidebar/folder_tree.h"
#include "app/ui/sidebar/sidebar_host.h"
#include "app/ui/toolbar/toolbar_row.h"

namespace fotarium::app {
namespace {

using ui::kit::Rect;
using ui::kit::Ui;
using ui::kit::Vec2;

class SealedVault : public ui::SidebarHost {
 public:
  ui::FolderLockState folder_lock_state(const std::string& folder) override {
    return folder.ends_with("/vault") ? ui::FolderLockState::locked : ui::FolderLockState::not_locked;
  }
};

class ViewSwitchOnScreen : public ::testing::TestWithParam<const char*> {};

TEST_P(ViewSwitchOnScreen, TheSwitchTheFilterBarAndTheFolderTreeInBothLooks) {
  std::unique_ptr<Window> window = testing::open_test_window(1300, 420, GetParam());
  ASSERT_NE(window, nullptr);
  AppState state;
  add_project(state, {"vault/a.jpg", "vault/inner/b.jpg", "trips/c.jpg", "trips/2024/d.jpg", "e.jpg", "f.mp4"});
  state.library.projects.front().files[4].marked = true;
  state.library.projects.front().excluded_paths = {"/photos/holiday/trips/2024"};
  state.selection = {state.library.projects.front().files[5].id};
  SealedVault host;
  Vec2 origin;
  auto draw = [&](ui::kit::Context& ctx) {
    const ui::ThemeColors& c = ui::theme_colors(ctx.dark());
    ctx.area("screen", ui::kit::Layer::background, ctx.screen_rect(), [&](Ui& ui) {
      ui.painter().rect_filled(ctx.screen_rect(), 0, c.background);
      ui.painter().rect_filled(Rect(0, 0, 280, ctx.screen_size().y), 0, c.sidebar);
      ui.layout() = ui::kit::Layout(Rect(300, 20, 1290, 64), ui::kit::Direction::left_to_right, Vec2(8, 0));
      origin = ui.layout().cursor();
      ui::view_mode_switch(ui, state);
      ui::filter_bar(ui, state);
      ui.layout() = ui::kit::Layout(Rect(10, 20, 270, 400), ui::kit::Direction::top_down, Vec2(0, 0));
      std::vector<ui::SidebarDropTarget> targets;
      ui::disk_folder_tree(ui, state, host, c, targets);
    });
  };
  std::string scale = std::string(GetParam()) + "x";
  for (bool dark : {false, true}) {
    window->context().use_dark(dark);
    const ui::ThemeColors& c = ui::theme_colors(dark);
    for (int i = 0; i < 3; ++i) window->frame(draw, false);
    window->capture_next_frame();
    window->frame(draw, false);
    Screenshot shot = window->last_frame_pixels();
    ASSERT_GT(shot.width, 0);
    EXPECT_TRUE(testing::save_test_artifact(shot, std::string("view-switch-") + (dark ? "dark" : "light") + "-" +
                                                      scale + ".png"));
    float s = window->ui_scale();
    auto pixel = [&](float x, float y) {
      return shot.rgba.data() +
             (static_cast<std::size_t>(y * s) * static_cast<std::size_t>(shot.width) + static_cast<std::size_t>(x * s)) * 4;
    };
    // The switch is 36 high in the row's 44: its frame from 4 below the row's top.
    float cy = origin.y + 4 + 18;
    struct Spot {
      const char* what;
      float x;
      ui::kit::Color expected;
    };
    const Spot spots[] = {
        {"the frame's margin", origin.x + 1.5f, c.control},
        {"the Cull cell, not selected", origin.x + 2 + 5, c.control},
        {"the List cell, not selected", origin.x + 2 + 40 + 5, c.control},
        {"the Grid cell, selected", origin.x + 2 + 80 + 5, c.accent_soft},
    };
    for (const Spot& spot : spots) {
      const std::uint8_t* p = pixel(spot.x, cy);
      EXPECT_NEAR(p[0], spot.expected.r, 4) << spot.what << (dark ? " dark" : " light");
      EXPECT_NEAR(p[1], spot.expected.g, 4) << spot.what;
      EXPECT_NEAR(p[2], spot.expected.b, 4) << spot.what;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, ViewSwitchOnScreen, ::testing::Values("1", "2"));

}  // namespace
}  // namespace fotarium::app
