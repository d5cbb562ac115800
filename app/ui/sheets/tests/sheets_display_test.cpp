// The marked-files question and the Remove project sheet in the real window under a virtual
// X server, drawn by the sheet host in both looks and at one and two pixels per point:
// screenshots go to the test artifacts, and each header's icon tile is checked for its colour.
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include "app/state/app_state.h"
#include "app/tests/display_window.h"
#include "app/ui/sheets/sheet_host.h"
#include "core/catalogue/library.h"

namespace fotarium::app {
namespace {

using ui::kit::Rect;
using ui::kit::Ui;
using ui::kit::Vec2;

class SheetsOnScreen : public ::testing::TestWithParam<const char*> {};

TEST_P(SheetsOnScreen, TheQuestionAndTheRemoveProjectSheetInBothLooks) {
  std::unique_ptr<Window> window = testing::open_test_window(1000, 760, GetParam());
  ASSERT_NE(window, nullptr);
  AppState state;
  core::MediaProject project;
  project.id = "p1";
  project.name = "Summer in Kraków";
  project.path = "/home/ana/Pictures/Summer in Kraków";
  state.library.projects.push_back(project);
  state.current_project = "p1";
  std::string scale = std::string(GetParam()) + "x";

  auto frame = [&](ui::kit::Context& ctx) {
    const ui::ThemeColors& c = ui::theme_colors(ctx.dark());
    ctx.area("screen", ui::kit::Layer::background, ctx.screen_rect(),
             [&](Ui& ui) { ui.painter().rect_filled(ctx.screen_rect(), 0, c.background); });
    ui::draw_sheets(state, ctx);
  };
  // Draws until the sheet is centred, saves the shot, and checks the tile's colour.
  auto capture = [&](std::string_view id, ui::kit::Color accent, const std::string& file) {
    for (int i = 0; i < 3; ++i) window->frame(frame, false);
    window->capture_next_frame();
    window->frame(frame, false);
    Screenshot shot = window->last_frame_pixels();
    ASSERT_GT(shot.width, 0);
    EXPECT_TRUE(testing::save_test_artifact(shot, file));
    ImGuiWindow* sheet = ImGui::FindWindowByName(("##sheet-" + std::string(id)).c_str());
    ASSERT_NE(sheet, nullptr) << id;
    // The tile is 40 points square, 24 from the sheet's left and 16 from its top, shaded from
    // top to bottom around the sheet's colour; its middle row near the left edge has no glyph.
    testing::Rgb px =
        testing::pixel_at_point(shot, window->ui_scale(), Vec2(sheet->Pos.x + 24 + 5, sheet->Pos.y + 16 + 20));
    EXPECT_NEAR(px.r, accent.r, 32) << file;
    EXPECT_NEAR(px.g, accent.g, 32) << file;
    EXPECT_NEAR(px.b, accent.b, 32) << file;
  };

  for (bool dark : {false, true}) {
    window->context().use_dark(dark);
    std::string look = dark ? "dark" : "light";
    state.sheet = sheet::RemoveProject{"p1"};
    state.marked_question =
        MarkedQuestion{SendTool{}, "Make Smaller to Send", {"a", "b", "c"}, {"d"}};
    capture("marked-question", ui::kit::rgb(0x8E, 0x44, 0xCF), "marked-question-" + look + "-" + scale + ".png");
    EXPECT_TRUE(state.marked_question) << "nothing answered it";
    state.marked_question.reset();
    capture("remove-project", ui::kit::rgb(0x0A, 0x64, 0xD8), "remove-project-" + look + "-" + scale + ".png");
    EXPECT_TRUE(std::holds_alternative<sheet::RemoveProject>(state.sheet));
    state.sheet = sheet::None{};
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, SheetsOnScreen, ::testing::Values("1", "2"));

}  // namespace
}  // namespace fotarium::app
