#include "app/ui/widgets/progress.h"

#include <algorithm>
#include <cmath>

namespace fotarium::app::ui {

float progress_fill_width(float fraction, float width) {
  if (!(fraction > 0)) return 0;  // NaN and anything not above 0 draw the track alone
  float f = std::min(fraction, 1.0f);
  return std::max(f * width, 6.0f);
}

void progress_bar(Ui& ui, float fraction, float width) {
  const ThemeColors& c = theme_colors(ui);
  Response r = ui.allocate_and_sense(Vec2(width, 6), kit::Sense::hover(), 0, true);
  kit::Painter p = ui.painter();
  p.rect_filled(r.rect, 3, c.track);
  float fill = progress_fill_width(fraction, width);
  if (fill > 0) p.rect_filled(Rect(r.rect.Min, Vec2(r.rect.Min.x + fill, r.rect.Max.y)), 3, c.accent);
}

float spinner_radius(const Rect& rect) { return std::min(rect.GetWidth(), rect.GetHeight()) / 2 - 1.5f; }

void paint_spinner(const kit::Painter& p, const Rect& rect, Color arc, Color track, float time) {
  Vec2 c = rect.GetCenter();
  float r = spinner_radius(rect);
  p.circle_stroke(c, r, 2, track);
  float a = 5 * time;
  Vec2 points[17];
  for (int k = 0; k <= 16; ++k) points[k] = Vec2(c.x + r * std::cos(a + 0.25f * k), c.y + r * std::sin(a + 0.25f * k));
  p.polyline(points, 17, 2, arc);
}

void spinner(Ui& ui, float size) {
  const ThemeColors& c = theme_colors(ui);
  Response r = ui.allocate_and_sense(Vec2(size, size), kit::Sense::hover(), 0, true);
  paint_spinner(ui.painter(), r.rect, c.accent, c.track, static_cast<float>(ui.ctx().time()));
  // A visible spinner keeps the window drawing every frame.
  ui.ctx().repaint().request();
}

void show_tinted_note(Ui& ui, const ThemeColors& colors, Color tint, Icon icon, std::string_view text) {
  // The frame's fill goes under its content, so the content is laid out first and the fill
  // painted into an earlier channel. The splitter is the note's own: a sheet that holds the
  // note has split the same draw list already, and ImGui's built-in splitter does not nest.
  ImDrawList* list = ui.painter().draw_list();
  ImDrawListSplitter splitter;
  splitter.Split(list, 2);
  splitter.SetCurrentChannel(list, 1);
  float width = ui.available_width();
  bool rtl = ui.layout().direction() == kit::Direction::right_to_left;
  Rect frame = ui.child(kit::Direction::top_down, Vec2(width, 0), [&](Ui& box) {
    box.add_space(10);
    box.child(rtl ? kit::Direction::right_to_left : kit::Direction::left_to_right, Vec2(width - 20, 0), [&](Ui& row) {
      Response icon_r = row.allocate_and_sense(Vec2(18, 18), kit::Sense::hover());
      paint_icon(row.painter(), icon_r.rect, icon, tint);
      row.child(kit::Direction::top_down, Vec2(row.available_width(), 0), [&](Ui& column) {
        text_label(column, text, 13.5f, colors.text);
      });
    }, [&](kit::Layout& l) { l.cross(kit::Align::center, 32); });
    box.add_space(10);
  }, [&](kit::Layout& l) {
    // Inner margin of 10 on the sides: the row is laid out from 10 pt in.
    Rect b = l.bounds();
    l = kit::Layout(Rect(b.Min.x + 10, b.Min.y, b.Max.x - 10, b.Max.y), kit::Direction::top_down, l.spacing());
  });
  frame = Rect(frame.Min.x, frame.Min.y, frame.Min.x + width, frame.Max.y);
  splitter.SetCurrentChannel(list, 0);
  kit::Painter p = ui.painter();
  p.rect_filled(frame, 8, kit::faded(tint, colors.dark ? 0.18f : 0.08f));
  p.rect_stroke_inside(frame, 8, 1, kit::faded(tint, 0.4f));
  splitter.Merge(list);
}

}  // namespace fotarium::app::ui
