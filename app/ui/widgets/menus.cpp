#include "app/ui/widgets/menus.h"

#include <algorithm>

namespace fotarium::app::ui {

using kit::FontFamily;

float menu_item_label_offset(bool check_column, bool has_icon) {
  return 10 + (check_column ? 24 : 0) + (has_icon ? 26 : 0);
}

Response menu_item(Ui& ui, Icon icon, std::string_view label, std::string_view shortcut, bool checked, bool enabled,
                   bool check_column) {
  const ThemeColors& c = theme_colors(ui);
  float width = std::max(ui.available_width(), 180.0f);
  Response r = ui.allocate_and_sense(Vec2(width, 34), enabled ? kit::Sense::click_and_focus() : kit::Sense::hover(), 0,
                                     true);
  kit::Painter p = ui.painter();
  const Rect& rect = r.rect;
  if (enabled && (r.hovered || r.focused)) p.rect_filled(rect, 5, r.pressed ? c.pressed : c.hover);
  Color label_color = enabled ? c.text : c.text_faint;
  Color icon_color = enabled ? c.text_dim : c.text_faint;
  float cy = rect.GetCenter().y;
  float x = rect.Min.x + 10;
  if (check_column) {
    if (checked) paint_icon(p, kit::centered_rect(Vec2(x + 7, cy), Vec2(13, 13)), 36, c.accent);
    x += 24;
  }
  if (icon != no_icon) {
    paint_icon(p, kit::centered_rect(Vec2(x + 8, cy), Vec2(15, 15)), icon, icon_color);
    x += 26;
  }
  paint_label(p, FontFamily::text, 14, x, cy, label_color, label);
  if (!shortcut.empty()) {
    float sw = label_width(ui, FontFamily::text, 12.5f, shortcut);
    paint_label(p, FontFamily::text, 12.5f, rect.Max.x - 10 - sw, cy, c.text_faint, shortcut);
  }
  if (enabled && r.clicked) ui.ctx().close_current_popup();
  if (!enabled) r.clicked = false;
  return r;
}

void submenu_item(Ui& ui, Icon icon, std::string_view label, bool enabled, float min_width,
                  const std::function<void(Ui&)>& body) {
  const ThemeColors& c = theme_colors(ui);
  kit::Context& ctx = ui.ctx();
  kit::Id popup = ui.make_id(label);
  float width = std::max(ui.available_width(), 180.0f);
  Response r = ui.allocate_and_sense(Vec2(width, 34), enabled ? kit::Sense::click_and_focus() : kit::Sense::hover(), 0,
                                     true);
  const Rect& rect = r.rect;
  bool open = ctx.popup_open(popup);
  if (!enabled) {
    if (open) ctx.close_popup(popup);
    open = false;
  } else if (r.hovered || r.clicked) {
    if (!open) ctx.open_popup(popup);
    open = true;
  } else if (open && !ui.hidden()) {
    // The pointer on another row of this menu closes the submenu; the way across to the
    // submenu itself leaves the row sideways and keeps it.
    const kit::PointerState& pointer = ctx.interaction().pointer();
    if (pointer.known && pointer.pos.x >= rect.Min.x && pointer.pos.x < rect.Max.x &&
        (pointer.pos.y < rect.Min.y || pointer.pos.y >= rect.Max.y) && ui.layout().bounds().Contains(pointer.pos)) {
      ctx.close_popup(popup);
      open = false;
    }
  }
  kit::Painter p = ui.painter();
  if (enabled && (r.hovered || r.focused || open)) p.rect_filled(rect, 5, r.pressed ? c.pressed : c.hover);
  float cy = rect.GetCenter().y;
  float x = rect.Min.x + 10;
  if (icon != no_icon) {
    paint_icon(p, kit::centered_rect(Vec2(x + 8, cy), Vec2(15, 15)), icon, enabled ? c.text_dim : c.text_faint);
    x += 26;
  }
  paint_label(p, FontFamily::text, 14, x, cy, enabled ? c.text : c.text_faint, label);
  paint_icon(p, kit::centered_rect(Vec2(rect.Max.x - 14, cy), Vec2(14, 14)), 15, enabled ? c.text_dim : c.text_faint);
  if (!open) return;
  // The submenu's top row lines up with this row: the popup opens below a point just
  // above the row's top, right of the menu's edge.
  float margin = ui.style().menu_margin;
  float left = rect.Max.x + margin + 2;
  // Near the screen's right edge it opens on the left side instead, clear of the menu.
  if (left + min_width > ctx.screen_size().x) left = std::max(0.0f, rect.Min.x - margin - 2 - min_width);
  float above = rect.Min.y - margin - 4;
  // The popup takes an Escape before its rows are drawn: rows drawn means a closing came
  // from a choice made in them, which closes the menu the submenu came from too.
  bool rows_drawn = false;
  ctx.popup(popup, Rect(left, above - 1, left, above), min_width, [&](Ui& submenu) {
    rows_drawn = true;
    body(submenu);
  });
  if (rows_drawn && !ctx.popup_open(popup)) ctx.close_current_popup();
}

void menu_separator(Ui& ui) {
  Response r = ui.allocate_and_sense(Vec2(ui.available_width(), 9), kit::Sense::hover());
  float y = r.rect.GetCenter().y;
  ui.painter().line(Vec2(r.rect.Min.x + 6, y), Vec2(r.rect.Max.x - 6, y), 1, theme_colors(ui).separator);
}

void menu_heading(Ui& ui, std::string_view text) {
  Response r = ui.allocate_and_sense(Vec2(std::max(ui.available_width(), 180.0f), 26), kit::Sense::hover());
  paint_label(ui.painter(), FontFamily::semibold, 12, r.rect.Min.x + 10, r.rect.GetCenter().y + 2,
              theme_colors(ui).text_dim, text);
}

Response dropdown_button(Ui& ui, Icon icon, std::string_view caption, std::string_view value, bool active) {
  const ThemeColors& c = theme_colors(ui);
  float caption_w = label_width(ui, FontFamily::text, 14, caption);
  float value_w = label_width(ui, FontFamily::text, 14, value);
  bool has_icon = icon != no_icon;
  float width = 12 + (has_icon ? 22 : 0) + (caption.empty() ? 0 : caption_w + 5) + value_w + 32;
  Response r = ui.allocate_and_sense(Vec2(width, 36), kit::Sense::click_and_focus(), 4);
  kit::Painter p = ui.painter();
  const Rect& rect = r.rect;
  if (active) {
    p.rect_filled(rect, 9, c.accent_soft);
    p.rect_stroke_inside(rect, 9, 1, kit::faded(c.accent, 0.45f));
  } else {
    p.rect_filled(rect, 9, r.pressed ? c.pressed : r.hovered ? c.hover : c.control);
    p.rect_stroke_inside(rect, 9, 1, c.control_border);
  }
  float cy = rect.GetCenter().y;
  float x = rect.Min.x + 12;
  if (has_icon) {
    paint_icon(p, kit::centered_rect(Vec2(x + 8, cy), Vec2(15, 15)), icon, active ? c.accent : c.text_dim);
    x += 22;
  }
  if (!caption.empty()) {
    paint_label(p, FontFamily::text, 14, x, cy, c.text_dim, caption);
    x += caption_w + 5;
  }
  paint_label(p, FontFamily::text, 14, x, cy, active ? c.accent : c.text, value);
  x += value_w + 8;
  paint_icon(p, kit::centered_rect(Vec2(x + 5, cy + 1), Vec2(10, 10)), 14, c.text_dim);
  draw_focus_ring(ui, r, rect, 10);
  return r;
}

void file_context_menu_body(FileContextMenu& commands, Ui& menu, const std::string& clicked_id) {
  commands.file_context_menu(menu, clicked_id);
}

}  // namespace fotarium::app::ui
