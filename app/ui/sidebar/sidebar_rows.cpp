#include "app/ui/sidebar/sidebar_rows.h"

#include <algorithm>
#include <string>

namespace fotarium::app::ui {

using kit::FontFamily;

namespace {

constexpr Color kWhite = kit::rgb(255, 255, 255);

Color header_button_hover(bool dark) { return dark ? kit::rgb(62, 62, 64) : kit::rgb(230, 230, 233); }
Color row_hover(bool dark) { return dark ? kit::rgba(14, 14, 14, 14) : kit::rgba(0, 0, 0, 12); }
Color badge_fill(bool dark, bool selected) {
  if (selected) return kit::rgba(46, 46, 46, 46);
  return dark ? kit::rgba(0, 0, 0, 60) : kit::rgba(0, 0, 0, 14);
}

// Rows scrolled out of the sidebar's area keep their place but are neither drawn nor
// sensed: a project of thousands of folders would otherwise fill the frame's vertex
// buffer with text nobody sees.
bool outside_clip(const Ui& ui, const Rect& r) {
  ImDrawList* list = ui.painter().draw_list();
  if (!list || list->_ClipRectStack.empty()) return false;
  const ImVec4& clip = list->_ClipRectStack.back();
  return r.Max.y <= clip.y || r.Min.y >= clip.w;
}

}  // namespace

SectionHeader sidebar_section_header(Ui& ui, std::string_view title, std::optional<SectionButton> button) {
  const ThemeColors& c = theme_colors(ui);
  SectionHeader header;
  Response row = ui.allocate_and_sense(Vec2(ui.available_width(), 32), kit::Sense::hover(), 0, true);
  header.rect = row.rect;
  float cy = row.rect.GetCenter().y;
  paint_label(ui.painter(), FontFamily::semibold, 12.5f, row.rect.Min.x + 8, cy + 2, c.text_dim, title);
  if (!button) return header;
  Rect box = kit::centered_rect(Vec2(row.rect.Max.x - 16, cy + 2), Vec2(28, 28));
  kit::Id id = kit::id_combine(ui.make_id("section"), title);
  Response r = ui.sense(id, box, kit::grown(box, 8), kit::Sense::click_and_focus());
  kit::Painter p = ui.painter();
  if (r.hovered || r.pressed) p.rect_filled(box, 6, header_button_hover(ui.dark()));
  paint_icon(p, kit::centered_rect(box.GetCenter(), Vec2(13, 13)), button->icon, c.text_dim);
  draw_focus_ring(ui, r, box, 6);
  ui.ctx().tooltip(r, button->text);
  header.button = r;
  return header;
}

float sidebar_row_content_start(std::uint32_t indent, Chevron chevron) {
  float start = 8 + 14 * static_cast<float>(indent);
  if (chevron != Chevron::none || indent > 0) start += 18;
  return start;
}

SidebarRow sidebar_row(Ui& ui, kit::Id id, const ThemeColors& c, const SidebarRowLook& look) {
  SidebarRow out;
  Rect rect = ui.allocate_exact(Vec2(ui.available_width(), 44));
  out.rect = rect;
  if (outside_clip(ui, rect)) return out;
  Response r = ui.sense(id, rect, kit::Sense::click_and_focus());
  float left = rect.Min.x + 8 + 14 * static_cast<float>(look.indent);
  float cy = rect.GetCenter().y;
  // The chevron is sensed after the row, so it takes the pointer from the row beneath it.
  std::optional<Response> chevron;
  if (look.chevron != Chevron::none) {
    Rect area = kit::centered_rect(Vec2(left + 8, cy), Vec2(24, 44));
    chevron = ui.sense(kit::id_combine(id, "chevron"), area, kit::Sense::click_only());
  }
  out.response = r;
  out.clicked = r.clicked;
  out.chevron_clicked = chevron && chevron->clicked;

  kit::Painter p = ui.painter();
  Rect background(rect.Min.x, rect.Min.y + 4, rect.Max.x, rect.Max.y - 4);
  if (look.selected) {
    p.rect_filled(background, 7, c.accent_fill);
  } else if (r.pressed) {
    p.rect_filled(background, 7, c.pressed);
  } else if (r.hovered) {
    p.rect_filled(background, 7, row_hover(ui.dark()));
  }
  Color text = look.selected ? kWhite : c.text;
  Color dim = look.selected ? kWhite : c.text_dim;
  Color icon_color = look.selected ? kWhite : look.icon_color;
  if (look.chevron != Chevron::none) {
    Icon glyph = look.chevron == Chevron::collapsed ? 15 : 14;
    paint_icon(p, kit::centered_rect(Vec2(left + 8, cy), Vec2(10, 10)), glyph, dim);
  }
  float content = rect.Min.x + sidebar_row_content_start(look.indent, look.chevron);
  paint_icon(p, kit::centered_rect(Vec2(content + 9, cy), Vec2(17, 17)), look.icon, icon_color);

  float label_end = rect.Max.x - 8;
  if (look.count) {
    float tw = label_width(ui, FontFamily::text, 12.5f, *look.count);
    Rect pill(rect.Max.x - 8 - (tw + 16), cy - 11, rect.Max.x - 8, cy + 11);
    p.rect_filled(pill, 11, badge_fill(ui.dark(), look.selected));
    paint_label(p, FontFamily::text, 12.5f, pill.Min.x + 8, cy, dim, *look.count);
    label_end = pill.Min.x - 6;
  }
  float label_x = content + 28;
  float room = std::max(10.0f, label_end - label_x);
  const kit::text::TextLayout& shown = ui.fonts().elided(FontFamily::text, 14, look.label, room);
  Vec2 ts = shown.size();
  p.text_layout(shown, Vec2(label_x, cy - ts.y / 2), text);
  if (shown.elided) ui.ctx().tooltip(r, look.label);
  draw_focus_ring(ui, r, background, 9);
  return out;
}

}  // namespace fotarium::app::ui
