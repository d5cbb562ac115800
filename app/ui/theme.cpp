#include "app/ui/theme.h"

#include <cstdlib>
#include <cstring>


namespace fotarium::app::ui {

using kit::rgb;
using kit::rgba;

const ThemeColors light_theme_colors = {
    rgb(255, 255, 255), rgb(244, 244, 244), rgb(236, 236, 238), rgb(255, 255, 255), rgb(255, 255, 255),
    rgb(226, 226, 228), rgb(207, 207, 211), rgb(240, 240, 242), rgb(230, 230, 233), rgb(218, 218, 222),
    rgb(255, 255, 255), rgb(196, 196, 200), rgb(236, 236, 238), rgb(255, 255, 255), rgb(194, 194, 198),
    rgb(238, 238, 240), rgb(29, 29, 31),    rgb(107, 107, 112), rgb(154, 154, 159), rgb(0, 110, 230),
    rgb(10, 100, 216),  rgb(26, 114, 230),  rgb(8, 85, 186),    rgb(169, 199, 238), rgb(255, 255, 255),
    rgb(227, 238, 253), rgb(220, 220, 224), rgb(40, 167, 69),   rgb(217, 114, 0),   rgb(215, 44, 32),
    rgb(242, 169, 0),   rgba(0, 0, 0, 28),  rgba(0, 0, 0, 70),  rgb(0, 110, 230),   0,
};

const ThemeColors dark_theme_colors = {
    rgb(31, 31, 31),    rgb(37, 37, 37),    rgb(42, 42, 44),     rgb(46, 46, 48),    rgb(38, 38, 40),
    rgb(58, 58, 60),    rgb(74, 74, 76),    rgb(52, 52, 54),     rgb(62, 62, 64),    rgb(72, 72, 74),
    rgb(26, 26, 26),    rgb(85, 85, 88),    rgb(54, 54, 56),     rgb(94, 94, 98),    rgb(106, 106, 110),
    rgb(48, 48, 50),    rgb(242, 242, 242), rgb(170, 170, 175),  rgb(124, 124, 128), rgb(61, 155, 255),
    rgb(10, 100, 216),  rgb(26, 114, 230),  rgb(8, 85, 186),     rgb(42, 62, 90),    rgb(255, 255, 255),
    rgb(30, 51, 82),    rgb(58, 58, 62),    rgb(50, 215, 75),    rgb(255, 159, 10),  rgb(255, 107, 94),
    rgb(255, 196, 46),  rgba(0, 0, 0, 110), rgba(0, 0, 0, 130),  rgb(61, 155, 255),  1,
};

const ThemeColors& theme_colors(bool dark) { return dark ? dark_theme_colors : light_theme_colors; }

Color focus_ring_color(bool dark) { return kit::faded(theme_colors(dark).accent, 0.85f); }

bool portal_color_scheme_is_dark(std::uint32_t value) { return value == 1; }

bool gsettings_color_scheme_is_dark(const std::string& value) { return value == "prefer-dark"; }

void build_palette(kit::Context& ctx, bool dark) {
  const ThemeColors& c = theme_colors(dark);
  kit::Style style;
  style.dark = dark;
  // Text styles.
  style.small = {12, kit::FontFamily::text};
  style.body = {14, kit::FontFamily::text};
  style.button = {14, kit::FontFamily::text};
  style.monospace = {14, kit::FontFamily::mono};
  style.heading = {20, kit::FontFamily::semibold};
  // Tooltip delay, label selectability and spacing.
  style.tooltip_delay = 0.6f;
  style.selectable_labels = false;
  style.widget_radius = 6;
  style.window_radius = 10;
  style.menu_margin = 6;
  style.slider_width = 120;
  style.text_field_width = 160;
  style.interact_size = {32, 32};
  style.text_cursor_width = 1.5f;
  // Colours start from the toolkit's stock look.
  ImGuiStyle& s = style.imgui;
  s = ImGuiStyle();
  if (dark) ImGui::StyleColorsDark(&s); else ImGui::StyleColorsLight(&s);
  s.ItemSpacing = ImVec2(8, 6);
  s.FramePadding = ImVec2(12, 6);
  s.WindowPadding = ImVec2(16, 16);
  s.PopupRounding = 10;
  s.WindowRounding = 10;
  s.ChildRounding = 0;
  s.FrameRounding = 6;
  s.GrabRounding = 6;
  s.TabRounding = 6;
  s.ScrollbarRounding = 4;
  s.ScrollbarSize = 8;
  s.WindowBorderSize = 1;
  s.PopupBorderSize = 1;
  s.FrameBorderSize = 0;  // outlines are painted by the widgets, per state
  s.GrabMinSize = 16;
  s.WindowMinSize = ImVec2(32, 32);
  s.DisabledAlpha = 0.5f;

  Color selection = kit::faded(c.accent, dark ? 0.45f : 0.28f);
  auto set = [&](ImGuiCol col, Color color) { s.Colors[col] = kit::to_straight_vec4(color); };
  set(ImGuiCol_Text, c.text);
  set(ImGuiCol_TextDisabled, c.text_faint);
  set(ImGuiCol_WindowBg, c.background);
  set(ImGuiCol_ChildBg, kit::rgba(0, 0, 0, 0));
  set(ImGuiCol_PopupBg, c.control);
  set(ImGuiCol_Border, c.separator);
  set(ImGuiCol_BorderShadow, kit::rgba(0, 0, 0, 0));
  set(ImGuiCol_FrameBg, c.text_field_fill);
  set(ImGuiCol_FrameBgHovered, c.hover);
  set(ImGuiCol_FrameBgActive, c.pressed);
  set(ImGuiCol_Button, c.field);
  set(ImGuiCol_ButtonHovered, c.hover);
  set(ImGuiCol_ButtonActive, c.pressed);
  set(ImGuiCol_Header, c.field);
  set(ImGuiCol_HeaderHovered, c.hover);
  set(ImGuiCol_HeaderActive, c.pressed);
  set(ImGuiCol_CheckMark, c.accent);
  set(ImGuiCol_SliderGrab, c.accent);
  set(ImGuiCol_SliderGrabActive, c.accent);
  set(ImGuiCol_Separator, c.separator);
  set(ImGuiCol_TextSelectedBg, selection);
  set(ImGuiCol_NavHighlight, c.accent);
  set(ImGuiCol_ScrollbarBg, kit::rgba(0, 0, 0, 0));
  set(ImGuiCol_ScrollbarGrab, c.idle_outline);
  set(ImGuiCol_ScrollbarGrabHovered, c.control_border);
  set(ImGuiCol_ScrollbarGrabActive, c.text_faint);

  style.text = c.text;
  style.panel_fill = c.background;
  style.window_fill = c.control;
  style.border = c.separator;
  style.idle_fill = c.text_field_fill;
  style.idle_weak_fill = c.field;
  style.idle_outline = c.idle_outline;
  style.hovered_fill = c.hover;
  style.hovered_outline = c.control_border;
  style.pressed_fill = c.pressed;
  style.accent = c.accent;
  style.selection_fill = selection;
  style.extreme_fill = c.text_field_fill;
  style.faint_fill = c.field;
  style.warning = c.warning;
  style.error = c.danger;
  style.shadow = c.shadow;
  style.scroll_grab = c.idle_outline;
  style.scroll_grab_hovered = c.control_border;
  style.scroll_grab_active = c.text_faint;
  style.window_shadow = {{0, 8}, 24, c.shadow};
  style.popup_shadow = {{0, 4}, 16, c.shadow};
  ctx.style_slot(dark) = style;
  if (ctx.dark() == dark) ctx.use_dark(dark);
}

bool choose_dark(const char* env, const std::optional<std::string>& setting, bool system_dark) {
  if (env && std::strcmp(env, "dark") == 0) return true;
  if (env && std::strcmp(env, "light") == 0) return false;
  if (!setting) return false;
  if (*setting == "dark") return true;
  if (*setting == "system") return system_dark;
  return false;
}

bool ThemeStep::update(kit::Context& ctx, bool system_dark, const std::optional<std::string>& setting,
                       const char* env) {
  bool dark = choose_dark(env, setting, system_dark);
  if (dark != ctx.dark()) ctx.use_dark(dark);
  if (set_title_bar_ && title_bar_dark_ != dark) {
    set_title_bar_(dark);
    title_bar_dark_ = dark;
  }
  return dark;
}

}  // namespace fotarium::app::ui
