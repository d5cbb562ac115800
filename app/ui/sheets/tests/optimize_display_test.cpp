// The Optimize Videos sheet in the real window, in both looks: as it first opens, and with
// File Size, a preset name being typed with its error, and ProRes chosen. Screenshots go to
// the test artifacts; the header tile's accent must be on screen.
#include <gtest/gtest.h>

#include "app/automation/tests/state_fixture.h"
#include "app/state/app_state.h"
#include "app/tests/display_window.h"
#include "app/ui/sheets/optimize.h"
#include "testing/scoped_env.h"
#include "testing/temp_folder.h"

namespace fotarium::app {
namespace {

namespace video = core::video;

bool shows_colour(const Screenshot& shot, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  for (std::size_t i = 0; i + 3 < shot.rgba.size(); i += 4) {
    if (shot.rgba[i] == r && shot.rgba[i + 1] == g && shot.rgba[i + 2] == b) return true;
  }
  return false;
}

TEST(OptimizeSheetOnScreen, OpeningAndAFilledInFormInBothLooks) {
  core::TempFolder folder;
  core::ScopedEnv env("FOTARIUM_DATA_DIR", folder.path().string());
  std::unique_ptr<Window> window = testing::open_test_window(900, 860, "1");
  ASSERT_NE(window, nullptr);
  AppState state;
  add_project(state, {"clips/harbour.mp4", "clips/Набережная.mov"});
  std::vector<std::string> ids;
  for (const core::MediaFile& f : state.library.projects.front().files) ids.push_back(f.id);

  for (bool dark : {false, true}) {
    window->context().use_dark(dark);
    const ui::ThemeColors& c = ui::theme_colors(dark);
    for (const char* shot : {"opening", "filled"}) {
      state.sheet = named_sheet(std::string(ui::optimize_sheet_id), ids);
      auto draw = [&](ui::kit::Context& ctx) {
        ctx.area("behind", ui::kit::Layer::background, ctx.screen_rect(),
                 [&](ui::kit::Ui& ui) { ui.painter().rect_filled(ctx.screen_rect(), 0, c.background); });
        ui::draw_optimize_sheet(state, ctx, ids);
      };
      window->frame(draw);
      if (std::string(shot) == "filled") {
        ui::OptimizeSheetState* sheet = ui::optimize_sheet_state(window->context());
        ASSERT_NE(sheet, nullptr);
        sheet->settings.quality = video::VideoQuality::Size;
        sheet->settings.format = video::VideoFormat::ProresMov;
        sheet->target_mb_text = "0";
        sheet->move_originals = true;
        sheet->naming = ui::PresetNaming{std::nullopt, "Small (720p)"};
        sheet->naming_error = "“Small (720p)” is a built-in preset. Choose another name.";
      }
      for (int i = 0; i < 5; ++i) window->frame(draw);
      window->capture_next_frame();
      window->frame(draw);
      const Screenshot& pixels = window->last_frame_pixels();
      ASSERT_GT(pixels.width, 0);
      EXPECT_TRUE(shows_colour(pixels, 0x0A, 0x64, 0xD8)) << shot << (dark ? " dark" : " light");
      EXPECT_TRUE(testing::save_test_artifact(
          pixels, std::string("optimize-sheet-") + shot + "-" + (dark ? "dark" : "light") + ".png"));
      EXPECT_TRUE(sheet_open(state.sheet));
      state.sheet = sheet::None{};
      window->frame([&](ui::kit::Context& ctx) {
        ctx.area("behind", ui::kit::Layer::background, ctx.screen_rect(), [](ui::kit::Ui&) {});
      });
    }
  }
}

}  // namespace
}  // namespace fotarium::app
