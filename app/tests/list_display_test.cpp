// The library's list on the real window: names in Latin, Arabic, CJK and Cyrillic with
// marks, ratings, flags and dimensions, one row selected, sorted by name descending, in
// both looks at 1x and 2x, saved to build/test-artifacts/.
#include <gtest/gtest.h>

#include <cfloat>
#include <filesystem>
#include <stb/stb_image_write.h>

#include "app/automation/tests/state_fixture.h"
#include "app/state/app_state.h"
#include "app/state/selection.h"
#include "app/tests/display_window.h"
#include "app/ui/list/list_view.h"
#include "app/ui/theme.h"
#include "app/window.h"

namespace fotarium::app {
namespace {

using ui::kit::Ui;

class ListOnScreen : public ::testing::TestWithParam<const char*> {};

TEST_P(ListOnScreen, NamesOfEveryScriptInBothLooks) {
  std::unique_ptr<Window> window = testing::open_test_window(1200, 420, GetParam());
  ASSERT_NE(window, nullptr);
  const std::string scale = GetParam();
  AppState state;
  add_project(state, {"Отпуск/берег.jpg", "東京/夏休み.jpg", "الإسكندرية/شاطئ.png", "clips/harbour.mp4",
                      "raw/DSC_0001.NEF", "a very long name that the list has to cut off somewhere.jpg",
                      "Ελλάδα/παραλία.heic"});
  auto& files = state.library.projects.front().files;
  for (std::size_t i = 0; i < files.size(); ++i) {
    files[i].width = 6000;
    files[i].height = 4000;
    files[i].rating = static_cast<std::uint8_t>(i % 6);
  }
  files[0].flag = core::Flag::Pick;
  files[1].flag = core::Flag::Reject;
  files[2].marked = true;
  files[2].favorite = true;
  files[3].gps = core::GpsPosition{48.8566, 2.3522};
  state.settings.library.ascending = false;
  select_only(state, files[1].id);
  state.scroll_to_focused = false;

  for (bool dark : {false, true}) {
    window->context().use_dark(dark);
    const ui::ThemeColors& c = ui::theme_colors(dark);
    auto draw = [&](ui::kit::Context& ctx) {
      ctx.area("list", ui::kit::Layer::background, ctx.screen_rect(), [&](Ui& ui) {
        ui.painter().rect_filled(ctx.screen_rect(), 0, c.background);
        ui::list_view(ui, state);
      });
    };
    // The pointer rests on the Date title, so its hover shows.
    auto pointer = [&](ImGuiIO& io) { io.MousePos = ImVec2(480, 17); };
    for (int i = 0; i < 6; ++i) window->frame(draw, false, pointer);
    window->capture_next_frame();
    window->frame(draw, false, pointer);
    const Screenshot& pixels = window->last_frame_pixels();
    ASSERT_GT(pixels.width, 0);
    std::filesystem::create_directories(FOTARIUM_TEST_ARTIFACTS);
    std::string file = std::string(FOTARIUM_TEST_ARTIFACTS) + "/list-" + (dark ? "dark" : "light") + "-" + scale +
                       "x.png";
    EXPECT_TRUE(stbi_write_png(file.c_str(), pixels.width, pixels.height, 4, pixels.rgba.data(), pixels.width * 4));
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, ListOnScreen, ::testing::Values("1", "2"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string("x") + info.param;
                         });

}  // namespace
}  // namespace fotarium::app
