#include "app/ui/widgets/labels.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/text/unicode.h"

namespace fotarium::app::ui {

using kit::FontFamily;

void paint_icon(const kit::Painter& painter, const Rect& rect, Icon icon, Color color) {
  char32_t glyph = icon_glyph(icon);
  if (glyph == 0) return;
  std::string utf8;
  core::append_code_point(utf8, glyph);
  float size = std::min(rect.GetWidth(), rect.GetHeight());
  Vec2 laid_out = kit::text_size(painter.fonts(), FontFamily::icons, size, utf8);
  if (laid_out.x <= 0) return;
  Vec2 c = rect.GetCenter();
  painter.text(FontFamily::icons, size, Vec2(c.x - laid_out.x / 2, c.y - laid_out.y / 2), color, utf8);
}

float icon_tile_radius(float size) { return std::trunc(std::clamp(0.28f * size, 0.0f, 255.0f)); }

Response icon_tile(Ui& ui, Icon icon, float size, Color color) {
  Response r = ui.allocate_and_sense(Vec2(size, size), kit::Sense::hover());
  kit::Painter p = ui.painter();
  float radius = icon_tile_radius(size);
  Rect tile = r.rect;
  Rect shadow(tile.Min.x, tile.Min.y + 0.05f * size, tile.Max.x, tile.Max.y + 0.05f * size);
  p.rect_filled(shadow, radius, kit::faded(color, 0.3f));
  p.rect_filled(tile, radius, color);
  p.rect_filled(Rect(tile.Min, Vec2(tile.Max.x, tile.GetCenter().y)), radius, kit::rgba(28, 28, 28, 28),
                kit::corners_top);
  paint_icon(p, kit::centered_rect(tile.GetCenter(), Vec2(0.48f * size, 0.48f * size)), icon, kit::rgb(255, 255, 255));
  return r;
}

Rect badge_rect(float x, float y, std::uint8_t h, std::uint8_t v, float text_width, bool has_icon) {
  float w = text_width + 12 + (has_icon ? 15 : 0);
  float left = h == 0 ? x : h == 1 ? x - w / 2 : x - w;
  float top = v == 0 ? y : v == 2 ? y - 19 : y - 9.5f;
  return Rect(left, top, left + w, top + 19);
}

Rect paint_badge(const kit::Painter& p, float x, float y, std::uint8_t h, std::uint8_t v, std::string_view text,
                 Icon icon) {
  bool has_icon = icon != no_icon;
  Vec2 ts = kit::text_size(p.fonts(), FontFamily::semibold, 11.5f, text);
  Rect pill = badge_rect(x, y, h, v, text.empty() ? 0 : ts.x, has_icon);
  p.rect_filled(pill, 9, kit::rgba(0, 0, 0, 150));
  p.rect_stroke_inside(pill, 9, 1, kit::rgba(36, 36, 36, 36));
  float cx = pill.Min.x + 6;
  float cy = pill.GetCenter().y;
  if (has_icon) {
    paint_icon(p, kit::centered_rect(Vec2(cx + 6, cy), Vec2(11, 11)), icon, kit::rgb(255, 255, 255));
    cx += 15;
  }
  paint_label(p, FontFamily::semibold, 11.5f, cx, cy, kit::rgb(255, 255, 255), text);
  return pill;
}

void paint_label(const kit::Painter& p, FontFamily family, float size, float x, float center_y, Color color,
                 std::string_view text) {
  if (text.empty()) return;
  Vec2 ts = kit::text_size(p.fonts(), family, size, text);
  p.text(family, size, Vec2(x, center_y - ts.y / 2), color, text);
}

float label_width(const Ui& ui, FontFamily family, float size, std::string_view text) {
  if (text.empty()) return 0;
  return kit::text_size(ui.fonts(), family, size, text).x;
}

void draw_focus_ring(Ui& ui, const Response& response, const Rect& reference, float radius) {
  ui.focus_ring(response, reference, radius, focus_ring_color(ui.dark()));
}

namespace {

Response wrapping_label(Ui& ui, FontFamily family, std::string_view text, float size, Color color) {
  float wrap = std::max(1.0f, ui.available_width());
  Vec2 ts = kit::text_size(ui.fonts(), family, size, text.empty() ? std::string_view() : text, wrap);
  if (text.empty()) ts = Vec2(0, size);
  Response r = ui.allocate_and_sense(Vec2(std::min(ts.x, wrap), ts.y), kit::Sense::hover());
  ui.painter().text(family, size, r.rect.Min, color, text, wrap);
  return r;
}

Response eliding_label(Ui& ui, FontFamily family, std::string_view text, float size, Color color) {
  float avail = ui.available_width();
  const kit::text::TextLayout& shown = ui.fonts().elided(family, size, text, avail);
  Vec2 ts = shown.size();
  Response r = ui.allocate_and_sense(Vec2(shown.elided ? avail : ts.x, ts.y), kit::Sense::hover());
  ui.painter().text_layout(shown, r.rect.Min, color);
  if (shown.elided) ui.ctx().tooltip(r, text);
  return r;
}

}  // namespace

Response text_label(Ui& ui, std::string_view text, float size, Color color) {
  return wrapping_label(ui, FontFamily::text, text, size, color);
}

Response strong_label(Ui& ui, std::string_view text, float size, Color color) {
  return wrapping_label(ui, FontFamily::semibold, text, size, color);
}

Response line_label(Ui& ui, std::string_view text, float size, Color color) {
  return eliding_label(ui, FontFamily::text, text, size, color);
}

Response strong_line_label(Ui& ui, std::string_view text, float size, Color color) {
  return eliding_label(ui, FontFamily::semibold, text, size, color);
}

Response section_caption(Ui& ui, std::string_view text) {
  return eliding_label(ui, FontFamily::semibold, text, 12.5f, theme_colors(ui).text_dim);
}

}  // namespace fotarium::app::ui
