// The library toolbar on the real window: the tool strip above, the toolbar row wide (one
// line) with its Sort menu open and narrow (two lines) with its Group menu open, in both
// looks at 1x and 2x, saved to build/test-artifacts/.
#include <gtest/gtest.h>

#include <cfloat>
#include <filesystem>
#include <stb/stb_image_write.h>

#include "app/automation/tests/state_fixture.h"
#include "app/state/app_state.h"
#include "app/tests/display_window.h"
#include "app/ui/menus/top_bar.h"
#include "app/ui/toolbar/toolbar_menus.h"
#include "app/ui/toolbar/toolbar_row.h"
#include "app/ui/sheets/dates.h"
#include "app/ui/sheets/radius.h"
#include "app/ui/sheets/sheet_host.h"
#include "app/ui/widgets/menus.h"
#include "app/window.h"

namespace fotarium::app {
namespace {

using ui::kit::Rect;
using ui::kit::Ui;
using ui::kit::Vec2;

class NoMenus : public ui::MainMenuHost {
 public:
  ui::MainMenuFacts main_menu_facts() override { return {}; }
  void run_menu_action(ui::MenuAction) override {}
  void send_smaller_menu(Ui&) override {}
  void upload_menu_item(Ui&, bool) override {}
};

// A dropdown button's width for its caption and value (icon included), as it sizes itself.
float dropdown_width(ui::kit::Context& ctx, std::string_view caption, std::string_view value) {
  auto w = [&](std::string_view t) { return ui::kit::text_size(ctx.fonts(), ui::kit::FontFamily::text, 14, t).x; };
  return 12 + 22 + (caption.empty() ? 0 : w(caption) + 5) + w(value) + 32;
}

class ToolbarOnScreen : public ::testing::TestWithParam<const char*> {};

TEST_P(ToolbarOnScreen, TheRowWideAndNarrowWithAMenuOpenInBothLooks) {
  std::unique_ptr<Window> window = testing::open_test_window(1560, 640, GetParam());
  ASSERT_NE(window, nullptr);
  const std::string scale = GetParam();
  AppState state;
  add_project(state, {"Отпуск/берег.jpg", "東京/夏休み.jpg", "الإسكندرية/شاطئ.png", "clips/harbour.mp4",
                      "clips/ferry.mov", "raw/DSC_0001.NEF", "notes.pdf"});
  state.library.projects.front().name = "Байкал · 東京 · الإسكندرية";
  state.library.projects.front().files[0].flag = core::Flag::Pick;
  state.library.projects.front().files[1].rating = 4;
  state.settings.library.sort = core::SortKey::Captured;
  NoMenus menus;
  constexpr float kLeft = 20, kWide = 1500, kNarrow = 700;
  constexpr float kStripTop = 16, kWideTop = 80, kNarrowTop = 200;

  for (bool dark : {false, true}) {
    window->context().use_dark(dark);
    const ui::ThemeColors& c = ui::theme_colors(dark);
    auto draw = [&](ui::kit::Context& ctx) {
      ctx.area("toolbar", ui::kit::Layer::background, ctx.screen_rect(), [&](Ui& ui) {
        ui.painter().rect_filled(ctx.screen_rect(), 0, c.background);
        auto at = [&](float top, float width, const std::function<void(Ui&)>& body) {
          ui.layout() = ui::kit::Layout(Rect(kLeft, top, kLeft + width, ctx.screen_size().y),
                                        ui::kit::Direction::top_down, Vec2(8, 8));
          ui.child(ui::kit::Direction::left_to_right, Vec2(width, 40), body,
                   [](ui::kit::Layout& l) { l.cross(ui::kit::Align::center, 40); });
        };
        at(kStripTop, kWide, [&](Ui& strip) { ui::top_bar_tools(strip, state, menus, 280, false); });
        at(kWideTop, kWide, [&](Ui& row) { ui::toolbar_row(row, state); });
        at(kNarrowTop, kNarrow, [&](Ui& row) { ui::toolbar_row(row, state); });
      });
    };
    ui::kit::Context& ctx = window->context();
    std::string sort_value(ui::sort_label(state.settings.library.sort));
    float sort_w = dropdown_width(ctx, "Sort:", sort_value);
    float group_w = dropdown_width(ctx, "Group:", "None");
    // The kind choice, then the filter strip: dates, formats, then the flag menu.
    float kinds = 4;
    for (auto [label, count] : {std::pair{"All", "7"}, {"Images", "4"}, {"Videos", "2"}}) {
      kinds += ui::kit::text_size(ctx.fonts(), ui::kit::FontFamily::semibold, 14, label).x +
               ui::kit::text_size(ctx.fonts(), ui::kit::FontFamily::text, 14, count).x + 30;
    }
    float flags_x = kLeft + kinds + 8 + dropdown_width(ctx, "", "Any Date") + 8 +
                    dropdown_width(ctx, "", "All Formats") + 8 + dropdown_width(ctx, "", "Flags") / 2;
    // The wide row's right group: the view-mode buttons (124) at the right edge, then Group
    // and Sort to their left. The narrow row's second line starts with Sort, then Group.
    struct Shot {
      const char* name;
      Vec2 click;
    };
    const Shot shots[] = {
        {"wide-sort", Vec2(kLeft + kWide - 124 - 8 - group_w - 8 - sort_w / 2, kWideTop + 22)},
        {"narrow-group", Vec2(kLeft + sort_w + 8 + group_w / 2, kNarrowTop + 44 + 8 + 22)},
        {"wide-flags", Vec2(flags_x, kWideTop + 22)},
    };
    for (const Shot& shot : shots) {
      int step = 0;
      auto pointer = [&](ImGuiIO& io) {
        // Over the button while the row is first laid out and shown, down, up: a click; then
        // the pointer leaves the window.
        io.MousePos = step < 5 ? shot.click : Vec2(-FLT_MAX, -FLT_MAX);
        io.MouseDown[0] = step == 3;
      };
      for (; step < 10; ++step) window->frame(draw, false, pointer);
      window->capture_next_frame();
      window->frame(draw, false, pointer);
      const Screenshot& pixels = window->last_frame_pixels();
      ASSERT_GT(pixels.width, 0);
      std::filesystem::create_directories(FOTARIUM_TEST_ARTIFACTS);
      std::string file = std::string(FOTARIUM_TEST_ARTIFACTS) + "/toolbar-" + shot.name + "-" +
                         (dark ? "dark" : "light") + "-" + scale + "x.png";
      EXPECT_TRUE(stbi_write_png(file.c_str(), pixels.width, pixels.height, 4, pixels.rgba.data(), pixels.width * 4));
      EXPECT_TRUE(ctx.any_popup_open()) << file;
      // Close the menu before the next shot: a press outside it.
      int closing = 0;
      auto away = [&](ImGuiIO& io) {
        io.MousePos = Vec2(5, 630);
        io.MouseDown[0] = closing == 1;
      };
      for (; closing < 4; ++closing) window->frame(draw, false, away);
      EXPECT_FALSE(ctx.any_popup_open()) << file;
    }
  }
}

// The sheets the menus open, over the toolbar: a custom range with a day that is not one,
// the Last mode with a count too large for months, and the Location Radius sheet.
TEST_P(ToolbarOnScreen, TheDatesAndRadiusSheetsInBothLooks) {
  std::unique_ptr<Window> window = testing::open_test_window(900, 560, GetParam());
  ASSERT_NE(window, nullptr);
  const std::string scale = GetParam();
  AppState state;
  add_project(state, {"a.jpg", "b.mp4"});
  for (bool dark : {false, true}) {
    window->context().use_dark(dark);
    const ui::ThemeColors& c = ui::theme_colors(dark);
    struct Shot {
      const char* name;
      std::function<void()> open;
    };
    const Shot shots[] = {
        {"range", [&] {
           ui::open_dates_sheet(state, ui::DatesSheetMode::range);
           ui::dates_form_slot()->from_text = "2026-10-03";
           ui::dates_form_slot()->until_text = "3.10.2026";
         }},
        {"last", [&] {
           ui::open_dates_sheet(state, ui::DatesSheetMode::last);
           ui::dates_form_slot()->count_text = "2000";
           ui::dates_form_slot()->unit = 2;
         }},
        {"radius", [&] {
           ui::open_radius_sheet(state);
           *ui::radius_text_slot() = "1,5 km";
         }},
    };
    for (const Shot& shot : shots) {
      shot.open();
      auto draw = [&](ui::kit::Context& ctx) {
        ctx.area("toolbar", ui::kit::Layer::background, ctx.screen_rect(), [&](Ui& ui) {
          ui.painter().rect_filled(ctx.screen_rect(), 0, c.background);
          ui::toolbar_row(ui, state);
        });
        ui::draw_sheets(state, ctx);
      };
      for (int i = 0; i < 6; ++i) window->frame(draw);
      window->capture_next_frame();
      window->frame(draw);
      const Screenshot& pixels = window->last_frame_pixels();
      ASSERT_GT(pixels.width, 0);
      std::filesystem::create_directories(FOTARIUM_TEST_ARTIFACTS);
      std::string file = std::string(FOTARIUM_TEST_ARTIFACTS) + "/toolbar-sheet-" + shot.name + "-" +
                         (dark ? "dark" : "light") + "-" + scale + "x.png";
      EXPECT_TRUE(stbi_write_png(file.c_str(), pixels.width, pixels.height, 4, pixels.rgba.data(), pixels.width * 4));
      state.sheet = sheet::None{};
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, ToolbarOnScreen, ::testing::Values("1", "2"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string("x") + info.param;
                         });

}  // namespace
}  // namespace fotarium::app
