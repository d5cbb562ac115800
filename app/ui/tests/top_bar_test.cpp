// The library top bar's width rules and its row, on a window-less toolkit context.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "app/ui/menus/top_bar.h"
#include "app/ui/tests/ui_harness.h"
#include "app/ui/widgets/menus.h"

namespace fotarium::app::ui {
namespace {

using testing::UiHarness;

TEST(TopBarWidths, SearchCompactAndTitleFollowTheRowAndTheSidebar) {
  struct Case {
    float available;
    std::optional<float> sidebar;
    float search;
    bool compact;
    float title;
  };
  const std::array<float, 3> buttons{142, 132, 127};  // U = 407
  const Case cases[] = {
      {1000, 320, 292, false, 165},
      {1000, std::nullopt, 292, false, 165},  // no stored width counts as 320
      {800, 320, 280, true, 246},
      {1400, 500, 300, false, 260},             // the sidebar counts as 460; the title is capped
      {600, 200, 210, true, 116},               // the sidebar counts as 280; 0.35 × 600 is smaller
      {300, 320, 105, true, 80},                // the title never goes below 80
  };
  for (const Case& c : cases) {
    TopBarWidths w = top_bar_widths(c.available, c.sidebar, buttons);
    EXPECT_FLOAT_EQ(w.search, c.search) << c.available;
    EXPECT_EQ(w.compact, c.compact) << c.available;
    EXPECT_FLOAT_EQ(w.title, c.title) << c.available;
  }
  // 0.35 × A not a number: the sidebar's rule alone.
  EXPECT_FLOAT_EQ(top_bar_widths(std::numeric_limits<float>::quiet_NaN(), 320, buttons).search, 292);
  // A text button is at least 56 wide.
  EXPECT_FLOAT_EQ(toolbar_text_button_width(0), 56);
  EXPECT_FLOAT_EQ(toolbar_text_button_width(90), 142);
}

class RecordingTopBar : public TopBarHost {
 public:
  std::optional<float> stored_sidebar;
  std::optional<TopBarTitle> title;
  int toggles = 0;
  float search_width = -1;
  bool compact = false;
  Rect toolbar_area;
  Response reel, send;
  MainMenuFacts main_menu_facts() override { return {}; }
  void run_menu_action(MenuAction) override {}
  void send_smaller_menu(Ui&) override {}
  void upload_menu_item(Ui&, bool) override {}
  std::optional<float> sidebar_width() override { return stored_sidebar; }
  void toggle_sidebar() override { ++toggles; }
  std::optional<TopBarTitle> top_bar_title() override { return title; }
  void library_toolbar(Ui& row, float search, bool is_compact) override {
    search_width = search;
    compact = is_compact;
    toolbar_area = row.layout().bounds();
    if (is_compact) {
      send = compact_send_button(row, title.has_value());
      reel = compact_reel_button(row, title.has_value());
    }
  }
};

class TopBarRow : public ::testing::Test {
 protected:
  void frame(float width) {
    h.frame([&](Ui& ui) {
      ui.child(kit::Direction::top_down, Vec2(width, 0), [&](Ui& column) { top_bar_panel(column, host); });
    });
  }
  UiHarness h;
  RecordingTopBar host;
};

TEST_F(TopBarRow, TheToolbarGetsTheWidthsOfTheRowAndTheSidebarButtonTogglesTheSidebar) {
  for (float width : {1280.0f, 700.0f}) {
    frame(width);
    frame(width);
    // The row after the sidebar button (40) and the 4-point gap.
    std::array<float, 3> buttons{};
    for (std::size_t i = 0; i < 3; ++i)
      buttons[i] = toolbar_text_button_width(
          kit::text_size(h.ctx.fonts(), kit::FontFamily::text, 14, toolbar_text_buttons[i]).x);
    TopBarWidths want = top_bar_widths(width - 40 - 4, std::nullopt, buttons);
    EXPECT_FLOAT_EQ(host.search_width, want.search) << width;
    EXPECT_EQ(host.compact, want.compact) << width;
    // The title block keeps its width: the toolbar starts right after it.
    EXPECT_NEAR(host.toolbar_area.Min.x, 40 + 4 + want.title, 0.5f) << width;
  }
  EXPECT_TRUE(host.compact);  // 700 points leave too little room for the text buttons
  h.move_to(Vec2(16, 20));
  frame(700);
  h.press();
  frame(700);
  h.release();
  frame(700);
  EXPECT_EQ(host.toggles, 1);
}

TEST_F(TopBarRow, WithoutAProjectTheTitleIsTheProgramAndTheCompactButtonsAreOff) {
  frame(700);
  frame(700);
  // Clicking a disabled compact button does nothing.
  h.move_to(host.reel.rect.GetCenter());
  frame(700);
  h.press();
  frame(700);
  h.release();
  frame(700);
  EXPECT_FALSE(host.reel.clicked);
  EXPECT_FALSE(host.reel.enabled);
  host.title = TopBarTitle{"All Files", "Holiday"};
  h.move_to(host.send.rect.GetCenter());
  frame(700);
  h.press();
  frame(700);
  EXPECT_FALSE(host.send.clicked);
  h.release();
  frame(700);
  EXPECT_TRUE(host.send.clicked);
  // Its tooltip names what it stands for.
  h.time += 1;
  frame(700);
  ASSERT_TRUE(h.ctx.shown_tooltip());
  EXPECT_EQ(*h.ctx.shown_tooltip(), "Make Smaller to Send");
}

TEST(TopBarTitleBlock, ALongSectionTitleIsCutAndShownWholeInItsTooltip) {
  UiHarness h;
  std::optional<TopBarTitle> title = TopBarTitle{
      "Lake District walks, spring and summer, with the family and friends", "Фотографии 2024 — 東京"};
  Rect block;
  auto draw = [&](Ui& ui) {
    block = ui.child(kit::Direction::top_down, Vec2(165, 0), [&](Ui& b) {
      top_bar_title(b, 165, title, light_theme_colors.text, light_theme_colors.text_dim);
    });
  };
  h.move_to(Vec2(60, 10));
  h.frame(draw);
  h.frame(draw);
  EXPECT_FLOAT_EQ(block.GetWidth(), 165);
  h.time += 1;
  h.frame(draw);
  ASSERT_TRUE(h.ctx.shown_tooltip());
  EXPECT_EQ(*h.ctx.shown_tooltip(), title->section);
  // Without a project: one line, the program's name, and the block keeps its width.
  title.reset();
  h.move_to(Vec2(-100, -100));
  h.frame(draw);
  EXPECT_FLOAT_EQ(block.GetWidth(), 165);
  EXPECT_LT(block.GetHeight(), 25);
}

}  // namespace
}  // namespace fotarium::app::ui
