#include "app/ui/widgets/chips.h"

#include "app/ui/widgets/buttons.h"

namespace fotarium::app::ui {

using kit::FontFamily;

namespace {

Color idle_hover_press(const ThemeColors& c, const Response& r, Color idle) {
  return r.pressed ? c.pressed : r.hovered ? c.hover : idle;
}

}  // namespace

Response icon_button(Ui& ui, Icon icon, std::string_view tooltip, bool active) {
  const ThemeColors& c = theme_colors(ui);
  Response r = ui.allocate_and_sense(Vec2(40, 44), kit::Sense::click_and_focus(), 0, true);
  kit::Painter p = ui.painter();
  Rect square = kit::centered_rect(r.rect.GetCenter(), Vec2(32, 32));
  p.rect_filled(square, 6, active ? c.accent_soft : idle_hover_press(c, r, Color{}));
  paint_icon(p, kit::centered_rect(r.rect.GetCenter(), Vec2(16, 16)), icon, active ? c.accent : c.text);
  draw_focus_ring(ui, r, square, 8);
  ui.ctx().tooltip(r, tooltip);
  return r;
}

Response small_icon_button(Ui& ui, Icon icon, std::string_view tooltip) {
  const ThemeColors& c = theme_colors(ui);
  Response r = ui.allocate_and_sense(Vec2(44, 44), kit::Sense::click_and_focus(), 0, true);
  kit::Painter p = ui.painter();
  p.rect_filled(r.rect, 6, idle_hover_press(c, r, Color{}));
  paint_icon(p, kit::centered_rect(r.rect.GetCenter(), Vec2(12, 12)), icon, c.text_dim);
  draw_focus_ring(ui, r, r.rect, 8);
  ui.ctx().tooltip(r, tooltip);
  return r;
}

Response favorite_button(Ui& ui, bool favorite, std::string_view tooltip) {
  const ThemeColors& c = theme_colors(ui);
  Response r = ui.allocate_and_sense(Vec2(40, 44), kit::Sense::click_and_focus(), 0, true);
  kit::Painter p = ui.painter();
  Rect square = kit::centered_rect(r.rect.GetCenter(), Vec2(32, 32));
  p.rect_filled(square, 6, idle_hover_press(c, r, Color{}));
  paint_icon(p, kit::centered_rect(r.rect.GetCenter(), Vec2(18, 18)), favorite ? 8 : 7,
             favorite ? c.favorite : c.text_dim);
  draw_focus_ring(ui, r, r.rect, 8);
  ui.ctx().tooltip(r, tooltip);
  return r;
}

Response toggle_chip(Ui& ui, Icon icon, std::string_view label, bool selected) {
  const ThemeColors& c = theme_colors(ui);
  float width = measure_button_label(ui.fonts(), icon, label, ButtonLook::secondary);
  Response r = ui.allocate_and_sense(Vec2(width, 32), kit::Sense::click_and_focus(), 6);
  kit::Painter p = ui.painter();
  Color content = selected ? c.accent : c.text;
  if (selected) {
    p.rect_filled(r.rect, 6, c.accent_soft);
    p.rect_stroke_inside(r.rect, 6, 1, c.accent);
  } else {
    p.rect_filled(r.rect, 6, idle_hover_press(c, r, c.control));
    p.rect_stroke_inside(r.rect, 6, 1, c.control_border);
  }
  bool has_icon = icon != no_icon;
  float advance = has_icon ? 24 : 0;
  float x0 = r.rect.GetCenter().x - (advance + label_width(ui, FontFamily::text, 14, label)) / 2;
  float cy = r.rect.GetCenter().y;
  if (has_icon) paint_icon(p, Rect(x0, cy - 8, x0 + 16, cy + 8), icon, content);
  paint_label(p, FontFamily::text, 14, x0 + advance, cy, content, label);
  draw_focus_ring(ui, r, r.rect, 8);
  return r;
}

Response filter_toggle(Ui& ui, Icon off_icon, Icon on_icon, std::string_view label, bool selected) {
  const ThemeColors& c = theme_colors(ui);
  float width = label_width(ui, FontFamily::text, 14, label) + 48;
  Response r = ui.allocate_and_sense(Vec2(width, 36), kit::Sense::click_and_focus(), 4);
  kit::Painter p = ui.painter();
  if (selected) {
    p.rect_filled(r.rect, 9, c.accent_soft);
    p.rect_stroke_inside(r.rect, 9, 1, kit::faded(c.accent, 0.45f));
  } else {
    p.rect_filled(r.rect, 9, idle_hover_press(c, r, c.control));
    p.rect_stroke_inside(r.rect, 9, 1, c.control_border);
  }
  float cy = r.rect.GetCenter().y;
  paint_icon(p, kit::centered_rect(Vec2(r.rect.Min.x + 20, cy), Vec2(15, 15)), selected ? on_icon : off_icon,
             selected ? c.favorite : c.text_dim);
  paint_label(p, FontFamily::text, 14, r.rect.Min.x + 34, cy, selected ? c.accent : c.text, label);
  draw_focus_ring(ui, r, r.rect, 10);
  return r;
}

Response flag_button(Ui& ui, bool pick, bool set) {
  const ThemeColors& c = theme_colors(ui);
  std::string_view label = pick ? "Pick" : "Reject";
  Icon icon = pick ? 9 : 10;
  Color tone = pick ? c.success : c.danger;
  float width = label_width(ui, FontFamily::text, 14, label) + 50;
  Response r = ui.allocate_and_sense(Vec2(width, 32), kit::Sense::click_and_focus(), 6);
  kit::Painter p = ui.painter();
  if (set) {
    p.rect_filled(r.rect, 16, kit::faded(tone, ui.dark() ? 0.35f : 0.16f));
    p.rect_stroke_inside(r.rect, 16, 1, kit::faded(tone, 0.7f));
  } else {
    p.rect_filled(r.rect, 16, idle_hover_press(c, r, c.field));
  }
  float cy = r.rect.GetCenter().y;
  paint_icon(p, kit::centered_rect(Vec2(r.rect.Min.x + 20, cy), Vec2(14, 14)), icon, tone);
  paint_label(p, FontFamily::text, 14, r.rect.Min.x + 34, cy, c.text, label);
  draw_focus_ring(ui, r, r.rect, 18);
  return r;
}

Response list_row_button(Ui& ui, const ThemeColors& c, std::string_view label, bool selected) {
  float lw = label_width(ui, FontFamily::text, 13.5f, label);
  Response r = ui.allocate_and_sense(Vec2(lw + (selected ? 40 : 26), 32), kit::Sense::click_and_focus(), 6);
  kit::Painter p = ui.painter();
  float cy = r.rect.GetCenter().y;
  if (selected) {
    p.rect_filled(r.rect, 16, c.accent_soft);
    p.rect_stroke_inside(r.rect, 16, 1, kit::faded(c.accent, 0.5f));
    paint_icon(p, kit::centered_rect(Vec2(r.rect.Min.x + 19, cy), Vec2(11, 11)), 36, c.accent);
    paint_label(p, FontFamily::text, 13.5f, r.rect.Min.x + 28, cy, c.text, label);
  } else {
    p.rect_filled(r.rect, 16, idle_hover_press(c, r, c.field));
    paint_label(p, FontFamily::text, 13.5f, r.rect.Min.x + 13, cy, c.text, label);
  }
  draw_focus_ring(ui, r, r.rect, 18);
  return r;
}

}  // namespace fotarium::app::ui
