#include "app/cull/stage_bar.h"

#include <cmath>

#include <fmt/format.h>

#include "app/ui/widgets/labels.h"
#include "core/view/mark_labels.h"

namespace fotarium::app::cull {

namespace {

using kit::FontFamily;
using kit::Rect;
using kit::Vec2;

constexpr float label_size = 14;
constexpr float item_height = 32;
constexpr float group_gap = 8;
constexpr float star_cell = 30;
constexpr ui::Icon icon_star_outline = 7, icon_star_filled = 8, icon_flag = 9, icon_cross = 10, icon_check = 36;
constexpr kit::Color white = kit::rgba(255, 255, 255, 255);
constexpr kit::Color toggle_on_fill = kit::rgba(142, 78, 198, 255);

float text_width(const kit::FontSet& fonts, std::string_view text, FontFamily family = FontFamily::text,
                 float size = label_size) {
  if (text.empty()) return 0;
  return kit::text_size(fonts, family, size, text).x;
}

float group_width(const kit::FontSet& fonts, const StageBarGroup& group) {
  float w = 6;
  for (const StageBarItem& item : group) w += stage_bar_item_width(fonts, item);
  return w;
}

void paint_text_at(const kit::Painter& p, float x, float cy, kit::Color color, std::string_view text,
                   FontFamily family = FontFamily::text, float size = label_size) {
  ui::paint_label(p, family, size, x, cy, color, text);
}

void paint_centred(const kit::Painter& p, Vec2 c, kit::Color color, std::string_view text) {
  if (text.empty()) return;
  const auto& layout = p.fonts().layout(FontFamily::text, label_size, text);
  Vec2 s = layout.size();
  p.text_layout(layout, Vec2(c.x - s.x / 2, c.y - s.y / 2), color);
}

// Hover and press fills, the focus ring and the tooltip that buttons and toggles share.
void item_feedback(kit::Ui& ui, const kit::Response& r, const Rect& box, const StageBarStyle& style,
                   std::optional<kit::Color> resting) {
  kit::Painter p = ui.painter();
  if (r.pressed) p.rect_filled(box, 16, style.pressed_fill);
  else if (resting) p.rect_filled(box, 16, *resting);
  else if (r.hovered) p.rect_filled(box, 16, style.hover_fill);
}

void focus_and_tooltip(kit::Ui& ui, const kit::Response& r, const Rect& box, const StageBarStyle& style,
                       std::string_view tooltip) {
  if (r.focused) ui.painter().rect_stroke_outside(kit::grown(box, 1.5f), 18, 1.5f, style.accent);
  ui.ctx().tooltip(r, tooltip);
}

kit::Response draw_item(kit::Ui& ui, kit::Id id, const StageIconButton& item, const Rect& box, const Rect& sensed,
                        const StageBarStyle& style, StageBarOutput&) {
  kit::Response r = ui.sense(id, box, sensed, item.enabled ? kit::Sense::click_and_focus() : kit::Sense::hover());
  if (item.enabled) item_feedback(ui, r, box, style, std::nullopt);
  ui::paint_icon(ui.painter(), kit::centered_rect(box.GetCenter(), Vec2(15, 15)), item.icon,
                 item.enabled ? style.text : style.disabled);
  focus_and_tooltip(ui, r, box, style, item.tooltip);
  return r;
}

kit::Response draw_item(kit::Ui& ui, kit::Id id, const StageButton& item, const Rect& box, const Rect& sensed,
                        const StageBarStyle& style, StageBarOutput&) {
  kit::Response r = ui.sense(id, box, sensed, item.enabled ? kit::Sense::click_and_focus() : kit::Sense::hover());
  if (item.enabled || item.active) {
    // A disabled button is never pressed; an active one keeps its fill either way.
    kit::Response shown = r;
    if (!item.enabled) shown.pressed = shown.hovered = false;
    item_feedback(ui, shown, box, style, item.active ? std::optional(style.active_fill) : std::nullopt);
  }
  kit::Color fg = !item.enabled ? style.disabled : item.active ? style.accent : style.text;
  bool has_icon = item.icon_mode != StageIconMode::none;
  float lw = text_width(ui.fonts(), item.label);
  float content = lw + (!item.label.empty() && has_icon ? 24 : 0);
  float cy = box.GetCenter().y;
  float start = box.GetCenter().x - content / 2;
  kit::Painter p = ui.painter();
  if (has_icon) {
    kit::Color ic = !item.enabled                               ? style.disabled
                    : item.icon_mode == StageIconMode::tinted ? item.tint
                                                                : fg;
    Vec2 at = item.label.empty() ? box.GetCenter() : Vec2(start + 8, cy);
    ui::paint_icon(p, kit::centered_rect(at, Vec2(15, 15)), item.icon, ic);
  }
  paint_text_at(p, start + (has_icon ? 24 : 0), cy, fg, item.label);
  focus_and_tooltip(ui, r, box, style, item.tooltip);
  return r;
}

kit::Response draw_item(kit::Ui& ui, kit::Id id, const StageText& item, const Rect& box, const Rect&,
                        const StageBarStyle& style, StageBarOutput&) {
  kit::Response r = ui.sense(id, box, kit::Sense::hover());
  paint_centred(ui.painter(), box.GetCenter(), style.dim, item.text);
  return r;
}

kit::Response draw_item(kit::Ui& ui, kit::Id id, const StageStars& item, const Rect& box, const Rect& sensed,
                        const StageBarStyle& style, StageBarOutput& out) {
  kit::Response all;
  kit::Response cells[5];
  int hovered = 0;
  for (int n = 1; n <= 5; ++n) {
    float x = box.Min.x + 2 + star_cell * static_cast<float>(n - 1);
    Rect cell(x, sensed.Min.y, x + star_cell, sensed.Max.y);
    cells[n - 1] = ui.sense(kit::id_combine(id, static_cast<std::uint64_t>(n)), cell, kit::Sense::click_only());
    if (cells[n - 1].hovered) hovered = n;
    if (cells[n - 1].clicked) {
      out.star_clicked = true;
      out.star_value = n;
    }
    ui.ctx().tooltip(cells[n - 1], star_tooltip(n, item.suffix));
  }
  kit::Painter p = ui.painter();
  for (int k = 1; k <= 5; ++k) {
    const Rect& cell = cells[k - 1].rect;
    Rect glyph = kit::centered_rect(Vec2(cell.GetCenter().x, box.GetCenter().y), Vec2(16, 16));
    if (k <= item.rating) ui::paint_icon(p, glyph, icon_star_filled, style.star);
    else if (k <= hovered) ui::paint_icon(p, glyph, icon_star_outline, style.star);
    else ui::paint_icon(p, glyph, icon_star_outline, style.dim);
  }
  all = cells[0];
  for (int k = 1; k < 5; ++k) all |= cells[k];
  all.rect = box;
  return all;
}

kit::Response draw_item(kit::Ui& ui, kit::Id id, const StageToggle& item, const Rect& box, const Rect& sensed,
                        const StageBarStyle& style, StageBarOutput&) {
  kit::Response r = ui.sense(id, box, sensed, kit::Sense::click_and_focus());
  item_feedback(ui, r, box, style, std::nullopt);
  float content = text_width(ui.fonts(), item.label) + 24;
  float start = box.GetCenter().x - content / 2;
  float cy = box.GetCenter().y;
  kit::Painter p = ui.painter();
  Vec2 c(start + 8, cy);
  if (item.on) {
    p.circle_filled(c, 8, toggle_on_fill);
    p.circle_stroke(c, 8, 1.2f, white);
    ui::paint_icon(p, kit::centered_rect(c, Vec2(8.4f, 8.4f)), icon_check, white);
  } else {
    p.circle_stroke(c, 7.25f, 1.5f, style.dim);
  }
  paint_text_at(p, start + 24, cy, style.text, item.label);
  focus_and_tooltip(ui, r, box, style, item.tooltip);
  return r;
}

}  // namespace

StageBarStyle stage_bar_viewer_style() {
  return {kit::rgba(33, 33, 35, 236),    kit::rgba(22, 22, 22, 22),       kit::rgba(0, 0, 0, 120),
          kit::rgba(16, 16, 16, 16),     kit::rgba(10, 10, 10, 10),       kit::rgba(34, 34, 34, 34),
          kit::rgba(50, 50, 50, 50),     kit::rgba(14, 36, 60, 60),       kit::rgba(140, 196, 255, 255),
          kit::rgba(242, 242, 242, 255), kit::rgba(180, 180, 184, 255),   kit::rgba(70, 70, 70, 70),
          kit::rgba(255, 196, 46, 255)};
}

StageBarStyle stage_bar_cull_style(bool dark) {
  if (dark)
    return {kit::rgba(41, 41, 43, 240),    kit::rgba(58, 58, 60, 255),    kit::rgba(0, 0, 0, 110),
            kit::rgba(52, 52, 54, 255),    kit::rgba(14, 14, 14, 14),     kit::rgba(62, 62, 64, 255),
            kit::rgba(72, 72, 74, 255),    kit::rgba(30, 51, 82, 255),    kit::rgba(61, 155, 255, 255),
            kit::rgba(242, 242, 242, 255), kit::rgba(170, 170, 175, 255), kit::rgba(124, 124, 128, 255),
            kit::rgba(255, 196, 46, 255)};
  return {kit::rgba(233, 233, 234, 238), kit::rgba(226, 226, 228, 255), kit::rgba(0, 0, 0, 28),
          kit::rgba(240, 240, 242, 255), kit::rgba(0, 0, 0, 14),        kit::rgba(230, 230, 233, 255),
          kit::rgba(218, 218, 222, 255), kit::rgba(227, 238, 253, 255), kit::rgba(0, 110, 230, 255),
          kit::rgba(29, 29, 31, 255),    kit::rgba(107, 107, 112, 255), kit::rgba(154, 154, 159, 255),
          kit::rgba(242, 169, 0, 255)};
}

float stage_bar_item_width(const kit::FontSet& fonts, const StageBarItem& item) {
  struct Width {
    const kit::FontSet& fonts;
    float operator()(const StageIconButton&) const { return 38; }
    float operator()(const StageButton& b) const {
      if (b.label.empty()) return 38;
      return text_width(fonts, b.label) + 26 + (b.icon_mode == StageIconMode::none ? 0 : 24);
    }
    float operator()(const StageText& t) const { return text_width(fonts, t.text) + 12; }
    float operator()(const StageStars&) const { return 154; }
    float operator()(const StageToggle& t) const { return text_width(fonts, t.label) + 50; }
  };
  return std::visit(Width{fonts}, item);
}

float stage_bar_width(const kit::FontSet& fonts, const std::vector<StageBarGroup>& groups) {
  float w = 10;
  for (const StageBarGroup& g : groups) w += group_width(fonts, g);
  if (groups.size() > 1) w += group_gap * static_cast<float>(groups.size() - 1);
  return w;
}

std::string star_tooltip(int n, std::string_view suffix) {
  std::string stars = n == 1 ? std::string("1 star") : fmt::format("{} stars", n);
  std::string text = fmt::format("{} ({}). The same number again clears. {}", stars, n, suffix);
  std::size_t end = text.find_last_not_of(' ');
  std::size_t begin = text.find_first_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

StageBarOutput stage_bar(kit::Ui& ui, std::uint64_t salt, float centre_x, float bottom,
                         const std::vector<StageBarGroup>& groups, const StageBarStyle& style) {
  StageBarOutput out;
  const kit::FontSet& fonts = ui.fonts();
  float width = stage_bar_width(fonts, groups);
  float x0 = std::round(centre_x - width / 2);
  Rect bar(x0, bottom - stage_bar_height, x0 + width, bottom);
  out.bar_rect = bar;
  kit::Painter p = ui.painter();
  p.shadow(bar, 24, Vec2(0, 3), 14, style.pill_shadow);
  p.rect_filled(bar, 24, style.pill_fill);
  p.rect_stroke_inside(bar, 24, 1, style.pill_border);
  // Presses between the items stop at the bar.
  ui.sense(kit::id_combine(salt, std::string_view("bar")), bar, kit::Sense::drag_only());

  float gx = x0 + 5;
  out.responses.resize(groups.size());
  for (std::size_t g = 0; g < groups.size(); ++g) {
    float gw = group_width(fonts, groups[g]);
    Rect group(gx, bottom - 43, gx + gw, bottom - 5);
    p.rect_filled(group, 19, style.group_fill);
    p.rect_stroke_inside(group, 19, 1, style.group_border);
    float ix = gx + 3;
    for (std::size_t i = 0; i < groups[g].size(); ++i) {
      const StageBarItem& item = groups[g][i];
      float iw = stage_bar_item_width(fonts, item);
      Rect box(ix, bottom - 40, ix + iw, bottom - 40 + item_height);
      Rect sensed(ix, bottom - 46, ix + iw, bottom - 2);
      kit::Id id = kit::id_combine(kit::id_combine(salt, static_cast<std::uint64_t>(g)), static_cast<std::uint64_t>(i));
      out.responses[g].push_back(
          std::visit([&](const auto& it) { return draw_item(ui, id, it, box, sensed, style, out); }, item));
      ix += iw;
    }
    gx += gw + group_gap;
  }
  return out;
}

kit::Rect paint_mark_pill(const kit::Painter& p, float x, float bottom, float height, const CullMarks& marks) {
  if (!marks.flag && !marks.rating) return kit::Rect(x, bottom, x, bottom);
  bool large = height >= 18;
  float font = large ? 11 : 9.5f;
  float glyph = large ? 11 : 9;
  float inset = large ? 7 : 5;
  std::string rating = marks.rating ? fmt::format("{}", *marks.rating) : std::string();
  float digits = text_width(p.fonts(), rating, FontFamily::bold, font);
  float rated = marks.rating ? text_width(p.fonts(), rating + "★", FontFamily::bold, font) : 0;
  float width = 2 * inset + (marks.flag ? glyph : 0) + (marks.flag && marks.rating ? 3 : 0) + rated;
  Rect pill(x, bottom - height, x + width, bottom);
  float radius = std::trunc(height / 2);
  p.rect_filled(pill, radius, kit::rgba(0, 0, 0, 155));
  p.rect_stroke_inside(pill, radius, 0.5f, kit::rgba(30, 30, 30, 30));
  float cy = bottom - height / 2;
  float pen = x + inset;
  if (marks.flag) {
    bool pick = *marks.flag == core::Flag::Pick;
    ui::paint_icon(p, kit::centered_rect(Vec2(x + inset + glyph / 2, cy), Vec2(glyph, glyph)),
                   pick ? icon_flag : icon_cross, pick ? kit::rgba(74, 224, 106, 255) : kit::rgba(255, 107, 94, 255));
    pen = x + inset + glyph + (marks.rating ? 3 : 0);
  }
  if (marks.rating) {
    paint_text_at(p, pen, cy, white, rating, FontFamily::bold, font);
    paint_text_at(p, pen + digits, cy, kit::rgba(255, 210, 74, 255), "★", FontFamily::bold, font);
  }
  return pill;
}

std::string mark_token(const CullMarks& marks) {
  std::string label = core::flag_label(marks.rating, marks.flag);
  if (label.empty()) return "-";
  std::string token;
  for (std::size_t i = 0; i < label.size(); ++i) {
    if (label.compare(i, 2, ", ") == 0) {
      token += '+';
      ++i;
    } else if (label[i] != ' ') {
      token += label[i];
    }
  }
  return token;
}

}  // namespace fotarium::app::cull
