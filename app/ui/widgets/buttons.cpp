#include "app/ui/widgets/buttons.h"

#include <algorithm>
#include <cmath>

#include <SDL_keycode.h>

namespace fotarium::app::ui {

using kit::FontFamily;

namespace {

FontFamily look_family(ButtonLook look) {
  return look == ButtonLook::primary || look == ButtonLook::danger ? FontFamily::semibold : FontFamily::text;
}

}  // namespace

float measure_button_label(const kit::FontSet& fonts, Icon icon, std::string_view label, ButtonLook look) {
  if (label.empty()) return 36;
  float width = kit::text_size(fonts, look_family(look), 14, label).x + 28 + (icon != no_icon ? 24 : 0);
  float minimum = look == ButtonLook::primary || look == ButtonLook::danger ? 88 : 56;
  return std::max(width, minimum);
}

Response action_button(Ui& ui, Icon icon, std::string_view label, ButtonLook look, bool enabled,
                       std::optional<Color> fill_override) {
  const ThemeColors& c = theme_colors(ui);
  float width = measure_button_label(ui.fonts(), icon, label, look);
  kit::Sense sense = enabled ? kit::Sense::click_and_focus() : kit::Sense::hover();
  Response r = ui.allocate_and_sense(Vec2(width, 32), sense, 6);
  // A disabled button senses hover (for its tooltip) but never shows hover or press shades.
  bool hovered = enabled && r.hovered;
  if (!enabled) r.pressed = r.focused = r.clicked = false;
  bool filled_look = look == ButtonLook::primary || look == ButtonLook::danger;
  Color fill{}, border{}, label_color{};
  if (filled_look) {
    Color idle = fill_override ? *fill_override : look == ButtonLook::primary ? c.accent_fill : c.danger;
    if (!enabled)
      fill = look == ButtonLook::primary && !fill_override ? c.accent_fill_disabled : kit::faded(idle, 0.4f);
    else if (r.pressed)
      fill = kit::faded(idle, 0.85f);
    else if (hovered)
      fill = kit::faded(idle, 0.93f);
    else
      fill = idle;
    label_color = enabled ? c.on_accent : disabled_on_accent;
  } else {
    Color idle = look == ButtonLook::secondary ? c.control : Color{};
    fill = r.pressed ? c.pressed : hovered ? c.hover : idle;
    if (look == ButtonLook::secondary) border = c.control_border;
    label_color = enabled ? c.text : c.text_faint;
  }
  kit::Painter p = ui.painter();
  const Rect& rect = r.rect;
  p.rect_filled(rect, 6, fill);
  p.rect_stroke_inside(rect, 6, 1, border);
  if (look == ButtonLook::secondary && enabled && !ui.dark())
    p.line(Vec2(rect.Min.x + 3, rect.Max.y - 0.5f), Vec2(rect.Max.x - 3, rect.Max.y - 0.5f), 1, kit::rgba(0, 0, 0, 18));
  bool has_icon = icon != no_icon;
  float advance = !has_icon ? 0 : label.empty() ? 16 : 24;
  float text_w = label_width(ui, look_family(look), 14, label);
  float x0 = rect.GetCenter().x - (advance + text_w) / 2;
  float cy = rect.GetCenter().y;
  if (has_icon) paint_icon(p, Rect(x0, cy - 8, x0 + 16, cy + 8), icon, label_color);
  paint_label(p, look_family(look), 14, x0 + advance, cy, label_color, label);
  draw_focus_ring(ui, r, rect, 8);
  return r;
}

std::pair<bool, bool> sheet_footer_buttons(Ui& ui, std::string_view label, bool enabled) {
  bool primary = false, cancel = false;
  ui.child(kit::Direction::right_to_left, Vec2(0, 0), [&](Ui& row) {
    // Enter presses the primary button only while no widget holds the keyboard focus.
    if (enabled && !row.ctx().interaction().any_focus())
      primary = row.ctx().input().has_press(SDLK_RETURN) || row.ctx().input().has_press(SDLK_KP_ENTER);
    if (action_button(row, no_icon, label, ButtonLook::primary, enabled).clicked) primary = true;
    cancel = action_button(row, no_icon, "Cancel", ButtonLook::secondary, true).clicked;
  }, [&](kit::Layout& l) {
    float height = ui.layout().bounds().GetHeight();
    l.cross(kit::Align::center, std::isfinite(height) ? height : 32.0f);
  });
  return {primary, cancel};
}

Response link_button(Ui& ui, std::string_view text) {
  const ThemeColors& c = theme_colors(ui);
  float tw = label_width(ui, FontFamily::text, 13, text);
  Response r = ui.allocate_and_sense(Vec2(tw + 16, 24), kit::Sense::click_and_focus(), 10);
  kit::Painter p = ui.painter();
  float cy = r.rect.GetCenter().y;
  paint_label(p, FontFamily::text, 13, r.rect.Min.x, cy, c.accent, text);
  paint_icon(p, kit::centered_rect(Vec2(r.rect.Min.x + tw + 9, cy), Vec2(11, 11)), 47, c.accent);
  if (r.hovered) {
    float y = cy + kit::text_size(ui.fonts(), FontFamily::text, 13, text).y / 2;
    p.line(Vec2(r.rect.Min.x, y), Vec2(r.rect.Min.x + tw, y), 1, c.accent);
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  }
  draw_focus_ring(ui, r, r.rect, 6);
  return r;
}

Response stock_button(Ui& ui, std::string_view text, bool primary, bool enabled) {
  // Dear ImGui's own button look: its frame padding, rounding and button colours.
  const ImGuiStyle& s = ui.style().imgui;
  Vec2 ts = kit::text_size(ui.fonts(), FontFamily::text, 14, text);
  Vec2 size(ts.x + 2 * s.FramePadding.x, ts.y + 2 * s.FramePadding.y);
  Response r = ui.allocate_and_sense(size, enabled ? kit::Sense::click_and_focus() : kit::Sense::hover());
  if (!enabled) r.pressed = r.clicked = false;
  ImGuiCol col = r.pressed ? ImGuiCol_ButtonActive : (enabled && r.hovered) ? ImGuiCol_ButtonHovered : ImGuiCol_Button;
  ImU32 fill = primary ? ImGui::GetColorU32(ImGuiCol_TextSelectedBg) : ImGui::GetColorU32(col);
  ImU32 text_col = ImGui::GetColorU32(enabled ? ImGuiCol_Text : ImGuiCol_TextDisabled);
  kit::Painter p = ui.painter();
  p.draw_list()->AddRectFilled(r.rect.Min, r.rect.Max, fill, s.FrameRounding);
  p.fonts().draw(p.draw_list(), p.fonts().layout(FontFamily::text, 14, text),
                 Vec2(r.rect.Min.x + s.FramePadding.x, r.rect.Min.y + s.FramePadding.y), text_col);
  draw_focus_ring(ui, r, r.rect, s.FrameRounding + 2);
  return r;
}

}  // namespace fotarium::app::ui
