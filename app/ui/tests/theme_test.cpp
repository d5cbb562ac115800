#include "app/ui/theme.h"

#include <gtest/gtest.h>

#include <vector>

#include <cstring>

#include "app/ui/tests/ui_harness.h"

namespace fotarium::app::ui {
namespace {

TEST(Colours, FadingAndTheOneConversionToStraightAlpha) {
  EXPECT_EQ(kit::faded(kit::rgb(0, 110, 230), 0.85f), kit::rgba(0, 94, 196, 217));
  EXPECT_EQ(kit::faded(kit::rgb(61, 155, 255), 0.85f), kit::rgba(52, 132, 217, 217));
  EXPECT_EQ(kit::faded(kit::rgb(0, 110, 230), 0.45f), kit::rgba(0, 50, 104, 115));
  struct Case {
    Color premultiplied;
    ImU32 straight;
  } cases[] = {
      {kit::rgba(28, 28, 28, 28), IM_COL32(255, 255, 255, 28)},
      {kit::rgba(0, 94, 196, 217), IM_COL32(0, 110, 230, 217)},
      {kit::rgba(0, 31, 64, 71), IM_COL32(0, 111, 230, 71)},
      {kit::rgba(0, 0, 0, 0), IM_COL32(0, 0, 0, 0)},
      {kit::rgb(10, 100, 216), IM_COL32(10, 100, 216, 255)},
  };
  for (const Case& c : cases) EXPECT_EQ(kit::to_straight(c.premultiplied), c.straight);
}

TEST(Palettes, SelectionFillAndFocusRingFollowTheAccent) {
  EXPECT_EQ(kit::faded(light_theme_colors.accent, 0.28f), kit::rgba(0, 31, 64, 71));
  EXPECT_EQ(kit::faded(dark_theme_colors.accent, 0.45f), kit::rgba(27, 70, 115, 115));
  EXPECT_EQ(focus_ring_color(false), kit::rgba(0, 94, 196, 217));
  EXPECT_EQ(focus_ring_color(true), kit::rgba(52, 132, 217, 217));
  EXPECT_EQ(light_theme_colors.dark, 0u);
  EXPECT_EQ(dark_theme_colors.dark, 1u);
  EXPECT_EQ(dark_theme_colors.sidebar, kit::rgb(42, 42, 44));
  EXPECT_EQ(light_theme_colors.shadow_strong, kit::rgba(0, 0, 0, 70));
}

TEST(Palettes, BuildingOnePaletteLeavesTheOtherAndRepeatsExactly) {
  testing::UiHarness h;
  kit::Style light = h.ctx.style_slot(false);
  build_palette(h.ctx, true);
  build_palette(h.ctx, true);
  const kit::Style& again = h.ctx.style_slot(false);
  EXPECT_EQ(std::memcmp(&light.imgui, &again.imgui, sizeof(ImGuiStyle)), 0);
  EXPECT_TRUE(h.ctx.style_slot(true).dark);
  EXPECT_FALSE(h.ctx.style_slot(false).dark);
  const kit::Style& s = h.ctx.style_slot(false);
  EXPECT_FLOAT_EQ(s.imgui.ItemSpacing.x, 8);
  EXPECT_FLOAT_EQ(s.imgui.ItemSpacing.y, 6);
  EXPECT_FLOAT_EQ(s.imgui.FramePadding.x, 12);
  EXPECT_FLOAT_EQ(s.imgui.ScrollbarSize, 8);
  EXPECT_FLOAT_EQ(s.tooltip_delay, 0.6f);
  EXPECT_FLOAT_EQ(s.heading.size, 20);
  EXPECT_EQ(s.heading.family, kit::FontFamily::semibold);
  EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(s.imgui.Colors[ImGuiCol_TextSelectedBg]), IM_COL32(0, 111, 230, 71));
}

TEST(Appearance, EnvironmentThenSettingThenSystem) {
  struct Case {
    const char* env;
    std::optional<std::string> setting;
    bool system_dark;
    bool dark;
  } cases[] = {
      {"dark", "light", false, true},     {"light", "dark", true, false},   {"Dark", "dark", false, true},
      {nullptr, "dark", false, true},     {nullptr, "system", true, true},  {nullptr, "system", false, false},
      {nullptr, "Dark", true, false},     {nullptr, std::nullopt, true, false}, {"", "light", true, false},
  };
  for (const Case& c : cases) EXPECT_EQ(choose_dark(c.env, c.setting, c.system_dark), c.dark) << (c.env ? c.env : "-");
  EXPECT_TRUE(portal_color_scheme_is_dark(1));
  EXPECT_FALSE(portal_color_scheme_is_dark(0));
  EXPECT_FALSE(portal_color_scheme_is_dark(2));
  EXPECT_TRUE(gsettings_color_scheme_is_dark("prefer-dark"));
  EXPECT_FALSE(gsettings_color_scheme_is_dark("default"));
}

TEST(Appearance, TheTitleBarFollowsAtTheStartAndOnEachChange) {
  testing::UiHarness h;
  std::vector<bool> given;
  ThemeStep step;
  step.on_title_bar([&](bool dark) { given.push_back(dark); });
  step.update(h.ctx, false, std::string("system"), nullptr);
  step.update(h.ctx, false, std::string("system"), nullptr);
  EXPECT_FALSE(h.ctx.dark());
  // A new system reading takes effect in the frame that sees it.
  EXPECT_TRUE(step.update(h.ctx, true, std::string("system"), nullptr));
  EXPECT_TRUE(h.ctx.dark());
  step.update(h.ctx, true, std::string("light"), "dark");
  step.update(h.ctx, true, std::string("light"), nullptr);
  EXPECT_EQ(given, (std::vector<bool>{false, true, false}));
}

}  // namespace
}  // namespace fotarium::app::ui
