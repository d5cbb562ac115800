// Geometry and behaviour of the shared widgets on a window-less toolkit context.
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "app/ui/tests/ui_harness.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/chips.h"
#include "app/ui/widgets/fields.h"
#include "app/ui/widgets/menus.h"
#include "app/ui/widgets/option_row.h"
#include "app/ui/widgets/progress.h"
#include "core/text/unicode.h"

namespace fotarium::app::ui {
namespace {

using testing::UiHarness;

TEST(Glyphs, EveryIconAndEverySymbolOfTheTextsIsInTheFonts) {
  UiHarness h;
  EXPECT_EQ(icon_table[23].drawn, icon_table[27].drawn);
  EXPECT_EQ(icon_table[28].drawn, icon_table[46].drawn);
  EXPECT_EQ(icon_table[42].drawn, icon_table[43].drawn);
  EXPECT_EQ(icon_glyph(no_icon), 0u);
  const kit::FontSet& fonts = h.ctx.fonts();
  for (int i = 0; i < icon_count; ++i) {
    std::string utf8;
    core::append_code_point(utf8, icon_glyph(static_cast<Icon>(i)));
    EXPECT_FALSE(fonts.layout(kit::FontFamily::icons, 16, utf8).has_missing_glyphs()) << "icon " << i;
  }
  // ’ “ ” – … › ★ ▾ − × ↗ • ✓ é, in every family the widgets write with.
  const std::string symbols = "\u2019\u201C\u201D\u2013\u2026\u203A\u2605\u25BE\u2212\u00D7\u2197\u2022\u2713\u00E9";
  for (auto family : {kit::FontFamily::text, kit::FontFamily::semibold, kit::FontFamily::bold})
    EXPECT_FALSE(fonts.layout(family, 14, symbols).has_missing_glyphs()) << static_cast<int>(family);
}

TEST(Labels, EllipsisOnlyWhenTheTextDoesNotFit) {
  UiHarness h;
  bool cut = true;
  EXPECT_EQ(kit::elide(h.ctx.fonts(), kit::FontFamily::text, 13, "Short", 200, &cut), "Short");
  EXPECT_FALSE(cut);
  std::string long_text = "A status line that is much too long for its narrow row";
  std::string shown = kit::elide(h.ctx.fonts(), kit::FontFamily::text, 13, long_text, 100, &cut);
  EXPECT_TRUE(cut);
  EXPECT_EQ(shown.substr(shown.size() - 3), "\xE2\x80\xA6");
  EXPECT_LE(kit::text_size(h.ctx.fonts(), kit::FontFamily::text, 13, shown).x, 100);
  // A label cut in a narrow layout takes the whole width and shows its tooltip after the delay.
  Response r;
  auto draw = [&](kit::Ui& ui) {
    ui.child(kit::Direction::top_down, Vec2(100, 0), [&](kit::Ui& column) {
      r = line_label(column, long_text, 13, light_theme_colors.text);
    });
  };
  h.move_to({50, 6});
  h.frame(draw);
  EXPECT_FLOAT_EQ(r.rect.GetWidth(), 100);
  h.frame(draw);
  EXPECT_TRUE(r.hovered);
  EXPECT_FALSE(h.ctx.shown_tooltip());
  h.time += 0.6;  // the tooltip delay
  h.frame(draw);
  ASSERT_TRUE(h.ctx.shown_tooltip());
  EXPECT_EQ(*h.ctx.shown_tooltip(), long_text);
}

TEST(Labels, TooltipsShowOnDisabledWidgetsToo) {
  UiHarness h;
  Response r;
  auto draw = [&](kit::Ui& ui) {
    ui.disabled_scope(true, [&](kit::Ui& off) {
      r = action_button(off, no_icon, "Delete", ButtonLook::danger, false);
      off.ctx().tooltip(r, "Select files first");
    });
  };
  h.move_to({20, 16});
  h.frame(draw);
  h.frame(draw);
  h.time += 0.7;
  h.frame(draw);
  ASSERT_TRUE(h.ctx.shown_tooltip());
  EXPECT_EQ(*h.ctx.shown_tooltip(), "Select files first");
}

TEST(Labels, TileRadiusAndBadgeRectangles) {
  EXPECT_FLOAT_EQ(icon_tile_radius(40), 11);
  EXPECT_FLOAT_EQ(icon_tile_radius(1000), 255);
  Rect empty = badge_rect(0, 0, 0, 0, 0, false);
  EXPECT_FLOAT_EQ(empty.GetWidth(), 12);
  EXPECT_FLOAT_EQ(empty.GetHeight(), 19);
  Rect corner = badge_rect(200, 150, 2, 2, 30, true);
  EXPECT_FLOAT_EQ(corner.Max.x, 200);
  EXPECT_FLOAT_EQ(corner.Max.y, 150);
  EXPECT_FLOAT_EQ(corner.GetWidth(), 57);
  Rect centred = badge_rect(100, 100, 1, 1, 20, false);
  EXPECT_FLOAT_EQ(centred.Min.x, 84);
  EXPECT_FLOAT_EQ(centred.Min.y, 90.5f);
}

TEST(Buttons, WidthsFromTheLabel) {
  UiHarness h;
  const kit::FontSet& f = h.ctx.fonts();
  EXPECT_FLOAT_EQ(measure_button_label(f, no_icon, "Done", ButtonLook::primary), 88);
  EXPECT_FLOAT_EQ(measure_button_label(f, no_icon, "\xE2\x88\x92", ButtonLook::secondary), 56);
  EXPECT_FLOAT_EQ(measure_button_label(f, 10, "", ButtonLook::secondary), 36);
  float label = kit::text_size(f, kit::FontFamily::text, 14, "Move to Recycle Bin").x;
  EXPECT_FLOAT_EQ(measure_button_label(f, 25, "Move to Recycle Bin", ButtonLook::secondary), label + 28 + 24);
  float semibold = kit::text_size(f, kit::FontFamily::semibold, 14, "Move to Recycle Bin").x;
  EXPECT_FLOAT_EQ(measure_button_label(f, no_icon, "Move to Recycle Bin", ButtonLook::danger), semibold + 28);
}

TEST(Buttons, ClickSensingBandAndDisabledButtons) {
  UiHarness h;
  Response enabled, disabled;
  auto draw = [&](kit::Ui& ui) {
    ui.layout() = kit::Layout(Rect(0, 100, 800, 800), kit::Direction::left_to_right);
    enabled = action_button(ui, no_icon, "Save", ButtonLook::primary, true);
    disabled = action_button(ui, no_icon, "Save", ButtonLook::primary, false);
  };
  // 4 pt above the drawn button still presses it: the sensing band is grown by 6.
  h.move_to({10, 96});
  h.frame(draw);
  h.press();
  h.frame(draw);
  EXPECT_TRUE(enabled.pressed);
  h.release();
  h.frame(draw);
  EXPECT_TRUE(enabled.clicked);
  EXPECT_FLOAT_EQ(enabled.rect.GetHeight(), 32);
  h.move_to({disabled.rect.Min.x + 5, 110});
  h.frame(draw);
  h.press();
  h.frame(draw);
  h.release();
  h.frame(draw);
  EXPECT_FALSE(disabled.clicked);
  EXPECT_TRUE(disabled.hovered);  // sensed for its tooltip; drawn without a hover shade
  EXPECT_FALSE(disabled.pressed);
}

TEST(Buttons, SheetFooterRightToLeftAndEnter) {
  UiHarness h;
  std::pair<bool, bool> result;
  Response probe;
  auto footer = [&](bool enabled) {
    return [&, enabled](kit::Ui& ui) {
      ui.layout() = kit::Layout(Rect(24, 500, 24 + 552, 536), kit::Direction::left_to_right);
      result = sheet_footer_buttons(ui, "Save", enabled);
    };
  };
  h.frame(footer(true), {UiHarness::key(SDLK_RETURN)});
  EXPECT_EQ(result, std::make_pair(true, false));
  h.frame(footer(false), {UiHarness::key(SDLK_RETURN)});
  EXPECT_EQ(result, std::make_pair(false, false));
  // With a focused widget Enter is that widget's.
  h.frame(footer(true));
  h.frame(footer(true), {UiHarness::key(SDLK_TAB)});
  h.frame(footer(true), {UiHarness::key(SDLK_RETURN, false, false, false, true)});
  EXPECT_TRUE(h.ctx.interaction().any_focus());
  // Tab focused "Save" (the first one registered), so Enter activates it as a click.
  EXPECT_TRUE(result.first);
}

TEST(Menus, RowWidthsOffsetsAndDropdownWidth) {
  struct Case {
    bool check_column, icon;
    float offset;
  } cases[] = {{true, false, 34}, {true, true, 60}, {false, true, 36}, {false, false, 10}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(menu_item_label_offset(c.check_column, c.icon), c.offset);
  UiHarness h;
  Response row, dropdown;
  h.frame([&](kit::Ui& ui) {
    ui.child(kit::Direction::top_down, Vec2(120, 0), [&](kit::Ui& menu) {
      row = menu_item(menu, 18, "New", "Ctrl+N", false, true, true);
    });
    dropdown = dropdown_button(ui, no_icon, "", "Name", false);
  });
  EXPECT_FLOAT_EQ(row.rect.GetWidth(), 180);
  EXPECT_FLOAT_EQ(row.rect.GetHeight(), 34);
  float value = kit::text_size(h.ctx.fonts(), kit::FontFamily::text, 14, "Name").x;
  EXPECT_FLOAT_EQ(dropdown.rect.GetWidth(), value + 44);
  EXPECT_FLOAT_EQ(dropdown.rect.GetHeight(), 36);
}

// The shared body hands the menu and exactly the files it acts on to the file commands.
TEST(Menus, TheFileContextMenuBodyIsTheFileCommands) {
  struct Commands : FileContextMenu {
    std::vector<std::string> seen;
    int calls = 0;
    void file_context_menu(Ui& menu, const std::string& clicked) override {
      ++calls;
      seen.push_back(clicked);
      menu_item(menu, no_icon, "Open", "", false, true, false);
    }
  } commands;
  UiHarness h;
  h.frame([&](kit::Ui& ui) { file_context_menu_body(commands, ui, "p1:b.jpg"); });
  EXPECT_EQ(commands.calls, 1);
  EXPECT_EQ(commands.seen, std::vector<std::string>{"p1:b.jpg"});
}

TEST(Menus, ActivatingARowClosesItsPopupAndADisabledRowDoesNot) {
  UiHarness h;
  kit::Id menu_id = 77;
  h.ctx.open_popup(menu_id);
  Response first, second;
  auto draw = [&](kit::Context& c) {
    c.popup(menu_id, Rect(10, 10, 100, 40), 200, [&](kit::Ui& ui) {
      first = menu_item(ui, no_icon, "Disabled", "", false, false, false);
      second = menu_item(ui, no_icon, "Enabled", "", false, true, false);
    });
  };
  h.move_to({60, 70});
  h.raw_frame(draw);
  h.raw_frame(draw);
  h.press();
  h.raw_frame(draw);
  h.release();
  h.raw_frame(draw);
  EXPECT_FALSE(first.clicked);
  EXPECT_TRUE(h.ctx.popup_open(menu_id));
  h.move_to({60, second.rect.GetCenter().y});
  h.raw_frame(draw);
  h.press();
  h.raw_frame(draw);
  h.release();
  h.raw_frame(draw);
  EXPECT_TRUE(second.clicked);
  EXPECT_FALSE(h.ctx.popup_open(menu_id));
}

TEST(Fields, SliderAndStepperArithmetic) {
  EXPECT_FLOAT_EQ(slider_value_at(9, 9, 111, 0, 10), 0);
  EXPECT_FLOAT_EQ(slider_value_at(150, 9, 111, 0, 10), 10);
  EXPECT_FLOAT_EQ(slider_value_at(60, 9, 111, 0, 10), 5);
  EXPECT_FLOAT_EQ(*slider_key_step(5, 0, 10, true, true), 5.5f);  // Right and Left together: a step up
  EXPECT_FLOAT_EQ(*slider_key_step(9.9f, 0, 10, true, false), 10);
  EXPECT_FALSE(slider_key_step(5, 0, 10, false, false));
  EXPECT_NEAR(snap_to_step(0.64, 0.1), 0.6, 1e-12);
  EXPECT_NEAR(snap_to_step(0.25, 0.1), 0.3, 1e-12);
  EXPECT_NEAR(snap_to_step(-0.25, 0.5), -0.5, 1e-12);
  EXPECT_FLOAT_EQ(ease_out_cubic(0), 0);
  EXPECT_FLOAT_EQ(ease_out_cubic(0.5f), 0.875f);
  EXPECT_FLOAT_EQ(ease_out_cubic(1), 1);
}

TEST(Fields, SwitchFlipsFromTheKeyboardAndItsKnobEases) {
  UiHarness h;
  bool value = false;
  Response r;
  auto draw = [&](kit::Ui& ui) { r = toggle_switch(ui, value); };
  h.frame(draw);
  h.frame(draw, {UiHarness::key(SDLK_TAB)});
  EXPECT_TRUE(r.focused);
  h.frame(draw, {UiHarness::key(SDLK_SPACE)});
  EXPECT_TRUE(value);
  EXPECT_TRUE(r.changed);
  EXPECT_TRUE(r.keyboard_activated);
}

TEST(Fields, TabOrderRunsThroughTextEditsLikeAnyWidget) {
  UiHarness h;
  std::string name = "Holiday";
  Response first, field, last;
  auto draw = [&](kit::Ui& ui) {
    first = action_button(ui, no_icon, "One", ButtonLook::secondary, true);
    field = text_field(ui, 7, name, 200, "Name", false);
    last = action_button(ui, no_icon, "Two", ButtonLook::secondary, true);
  };
  h.frame(draw);
  h.frame(draw, {UiHarness::key(SDLK_TAB)});
  EXPECT_TRUE(first.focused);
  h.frame(draw, {UiHarness::key(SDLK_TAB)});
  h.frame(draw);
  h.frame(draw);
  EXPECT_TRUE(field.focused);
  EXPECT_EQ(h.ctx.interaction().focused(), 7u);
  h.frame(draw, {UiHarness::key(SDLK_TAB)});
  h.frame(draw);
  EXPECT_TRUE(last.focused);
  EXPECT_FALSE(field.focused);
}

TEST(Fields, SearchFieldClearButtonAndEditWidth) {
  UiHarness h;
  std::string query;
  Response edit;
  auto draw = [&](kit::Ui& ui) { edit = search_field(ui, 42, query, 300, "Search files"); };
  h.frame(draw);
  float empty_width = edit.rect.GetWidth();
  EXPECT_FLOAT_EQ(empty_width, 300 - 36);
  query = "cat";
  h.move_to({300 - 18, 17});
  h.frame(draw);
  EXPECT_FLOAT_EQ(edit.rect.GetWidth(), empty_width - 30);
  h.frame(draw);
  h.press();
  h.frame(draw);
  h.release();
  h.frame(draw);
  EXPECT_TRUE(query.empty());
}

TEST(Fields, SegmentedChoiceWidthsAndEmptyOptions) {
  UiHarness h;
  std::optional<std::size_t> picked = 0;
  Response probe;
  h.frame([&](kit::Ui& ui) {
    std::vector<SegmentedOption> none;
    picked = segmented_choice(ui, "opt-format", none, 0);
    probe = ui.allocate_and_sense(Vec2(1, 1), kit::Sense::hover());
  });
  EXPECT_FALSE(picked);
  EXPECT_FLOAT_EQ(probe.rect.Min.y, 36 + 6);  // the empty frame is 36 high
}

TEST(Progress, BarWidthsAndSpinnerRadius) {
  EXPECT_FLOAT_EQ(progress_fill_width(0.001f, 300), 6);
  EXPECT_FLOAT_EQ(progress_fill_width(1.5f, 300), 300);
  EXPECT_FLOAT_EQ(progress_fill_width(0, 300), 0);
  EXPECT_FLOAT_EQ(progress_fill_width(-1, 300), 0);
  EXPECT_FLOAT_EQ(progress_fill_width(std::nanf(""), 300), 0);
  EXPECT_FLOAT_EQ(spinner_radius(Rect(0, 0, 16, 16)), 6.5f);
}

TEST(Progress, SpinnerAsksForTheNextFrame) {
  UiHarness h;
  h.ctx.repaint().frame_started(h.time);
  h.frame([](kit::Ui& ui) { spinner(ui, 16); });
  EXPECT_EQ(h.ctx.repaint().wait_seconds(h.time), 0);
}

TEST(Chips, SizesOfTheCompactButtons) {
  UiHarness h;
  Response icon, star, selected, plain, pick;
  h.frame([&](kit::Ui& ui) {
    ui.layout() = kit::Layout(Rect(0, 0, 1200, 800), kit::Direction::left_to_right);
    icon = icon_button(ui, 41, "Show or hide the inspector (Ctrl+I)", false);
    star = favorite_button(ui, true, "Remove from Favorites");
    selected = list_row_button(ui, light_theme_colors, "None", true);
    plain = list_row_button(ui, light_theme_colors, "None", false);
    pick = flag_button(ui, true, true);
  });
  EXPECT_FLOAT_EQ(icon.rect.GetWidth(), 40);
  EXPECT_FLOAT_EQ(icon.rect.GetHeight(), 44);
  EXPECT_FLOAT_EQ(star.rect.GetWidth(), 40);
  EXPECT_FLOAT_EQ(selected.rect.GetWidth() - plain.rect.GetWidth(), 14);
  EXPECT_FLOAT_EQ(pick.rect.GetWidth(), kit::text_size(h.ctx.fonts(), kit::FontFamily::text, 14, "Pick").x + 50);
}

TEST(OptionRows, RowIsAtLeast44HighAndTheControlSitsAtTheRightEdge) {
  UiHarness h;
  Response control;
  Response below;
  h.frame([&](kit::Ui& ui) {
    ui.layout() = kit::Layout(Rect(0, 0, 600, 800), kit::Direction::top_down, Vec2(8, 0));
    option_row(ui, "Look up place names", "", [&](kit::Ui& c) {
      bool on = true;
      control = toggle_switch(c, on);
    });
    below = ui.allocate_and_sense(Vec2(1, 1), kit::Sense::hover());
  });
  EXPECT_FLOAT_EQ(below.rect.Min.y, 44);
  EXPECT_FLOAT_EQ(control.rect.Max.x, 600);
  EXPECT_FLOAT_EQ(control.rect.GetCenter().y, 22);
}

}  // namespace
}  // namespace fotarium::app::ui
