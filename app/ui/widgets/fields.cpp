#include "app/ui/widgets/fields.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include <SDL_keycode.h>

#include "app/ui/kit/drag_value.h"
#include "app/ui/kit/text_edit.h"
#include "app/ui/widgets/buttons.h"

namespace fotarium::app::ui {

using kit::FontFamily;

float slider_value_at(float pointer_x, float x0, float x1, float min, float max) {
  return min + (max - min) * std::clamp((pointer_x - x0) / (x1 - x0), 0.0f, 1.0f);
}

std::optional<float> slider_key_step(float value, float min, float max, bool right, bool left) {
  if (right) return std::clamp(value + (max - min) / 20, min, max);
  if (left) return std::clamp(value - (max - min) / 20, min, max);
  return std::nullopt;
}

double snap_to_step(double value, double step) {
  if (step <= 0) return value;
  return std::round(value / step) * step;  // std::round takes halves away from zero
}

float ease_out_cubic(float x) {
  float r = 1 - x;
  return 1 - r * r * r;
}

Response text_field(Ui& ui, std::uint64_t id, std::string& text, float width, std::string_view hint, bool error) {
  const ThemeColors& c = theme_colors(ui);
  const kit::Style& st = ui.style();
  Rect rect = ui.allocate(Vec2(width, 32));
  ui.painter().rect_filled(rect, st.widget_radius, st.idle_fill);
  Response r = kit::text_edit(ui, id, text, rect, {FontFamily::text, 14, false, Vec2(8, 7), c.text_faint, hint});
  if (ui.ctx().forced) r.hovered = ui.ctx().forced->hovered;
  // Outlines per state: idle, hovered, and the accent while editing; `danger` with an error.
  Color stroke = error ? c.danger : r.focused ? st.accent : r.hovered ? st.hovered_outline : st.idle_outline;
  float width_pt = r.focused ? 1.5f : 1.0f;
  ui.painter().rect_stroke_inside(rect, st.widget_radius, width_pt, stroke);
  return r;
}

Response search_field(Ui& ui, std::uint64_t id, std::string& query, float width, std::string_view hint) {
  const ThemeColors& c = theme_colors(ui);
  Rect rect = ui.allocate_exact(Vec2(width, 34));
  ui.sense(kit::id_combine(id, "frame"), rect, kit::Sense::hover());
  kit::Painter p = ui.painter();
  p.rect_filled(rect, 9, c.field);
  float cy = rect.GetCenter().y;
  paint_icon(p, kit::centered_rect(Vec2(rect.Min.x + 16, cy), Vec2(14, 14)), 11, c.text_dim);
  bool has_query = !query.empty();
  Rect edit(rect.Min.x + 30, rect.Min.y, rect.Max.x - 6 - (has_query ? 30 : 0), rect.Max.y);
  Response r = kit::text_edit(ui, id, query, edit, {FontFamily::text, 14, false, Vec2(0, 10), c.text_faint, hint});
  if (r.focused) p.rect_stroke_inside(rect, 9, 1, c.accent);
  if (has_query) {
    Vec2 center(rect.Max.x - 18, cy);
    Rect button = kit::centered_rect(center, Vec2(28, 28));
    Response clear = ui.sense(kit::id_combine(id, "clear"), button, kit::grown(button, 4), kit::Sense::click_and_focus());
    p.circle_filled(center, 8, clear.hovered ? c.text_dim : c.text_faint);
    paint_icon(p, kit::centered_rect(center, Vec2(8, 8)), 10, c.field);
    ui.focus_ring(clear, button, 14, focus_ring_color(ui.dark()));
    ui.ctx().tooltip(clear, "Clear search");
    if (clear.clicked) {
      query.clear();
      r.changed = true;
    }
  }
  return r;
}

Response toggle_switch(Ui& ui, bool& value) {
  const ThemeColors& c = theme_colors(ui);
  Response r = ui.allocate_and_sense(Vec2(44, 32), kit::Sense::click_and_focus(), 6);
  if (r.clicked) {
    value = !value;
    r.mark_changed();
  }
  bool moving = false;
  float x = ui.ctx().animations().animate_bool(r.id, value, ui.style().animation_time, ui.ctx().time(), &moving);
  if (moving) ui.ctx().repaint().request();
  float t = ease_out_cubic(x);
  kit::Painter p = ui.painter();
  Rect track = kit::centered_rect(r.rect.GetCenter(), Vec2(40, 20));
  if (value) p.rect_filled(track, 10, c.accent_fill);
  else p.rect_stroke_inside(track, 10, 1, c.text_dim);
  float knob_x = (1 - t) * (track.Min.x + 10) + t * (track.Max.x - 10);
  p.circle_filled(Vec2(knob_x, track.GetCenter().y), r.hovered ? 6.0f : 5.0f,
                  value ? kit::rgb(255, 255, 255) : c.text_dim);
  draw_focus_ring(ui, r, track, 12);
  return r;
}

Response toggle_row(Ui& ui, const ThemeColors& c, bool& value, std::string_view text) {
  float avail = ui.available_width();
  Vec2 ts = kit::text_size(ui.fonts(), FontFamily::text, 13.5f, text, std::max(1.0f, avail - 34));
  float h = std::max(std::max(ts.y, 22.0f) + 12, 44.0f);
  Response r = ui.allocate_and_sense(Vec2(avail, h), kit::Sense::click_and_focus(), 0, true);
  if (r.clicked) {
    value = !value;
    r.mark_changed();
  }
  kit::Painter p = ui.painter();
  float y0 = r.rect.Min.y + (h - ts.y) / 2;
  Rect box(r.rect.Min.x + 2, y0 + 1, r.rect.Min.x + 20, y0 + 19);
  if (value) {
    p.rect_filled(box, 4, c.accent_fill);
    paint_icon(p, kit::grown(box, -3), 36, kit::rgb(255, 255, 255));
  } else {
    p.rect_filled(box, 4, r.hovered ? c.hover : c.control);
    p.rect_stroke_inside(box, 4, 1.2f, c.text_dim);
  }
  p.text(FontFamily::text, 13.5f, Vec2(r.rect.Min.x + 32, y0), c.text, text, std::max(1.0f, avail - 34));
  draw_focus_ring(ui, r, box, 6);
  return r;
}

bool slider_f32(Ui& ui, std::uint64_t id, float& value, float min, float max, float width,
                std::optional<Color> fill_override) {
  const ThemeColors& c = theme_colors(ui);
  Rect rect = ui.allocate_exact(Vec2(width, 24));
  ui.sense(kit::id_combine(id, "allocation"), rect, kit::Sense::hover());
  Response r = ui.sense(id, rect, kit::grown_vertically(rect, 10), kit::Sense::drag_and_focus());
  float x0 = rect.Min.x + 9, x1 = rect.Max.x - 9, cy = rect.GetCenter().y;
  bool changed = false;
  const kit::PointerState& pointer = ui.ctx().interaction().pointer();
  if ((r.dragged || r.clicked || r.pressed) && pointer.known && !r.keyboard_activated) {
    float v = slider_value_at(pointer.pos.x, x0, x1, min, max);
    if (std::fabs(v - value) > std::numeric_limits<float>::epsilon()) {
      value = v;
      changed = true;
    }
  }
  if (r.focused) {
    kit::FrameInput& input = ui.ctx().input();
    // One step per frame however many presses; the presses are the slider's.
    bool right = input.consume_if([](const kit::KeyEvent& e) { return e.pressed && e.key == SDLK_RIGHT; });
    bool left = input.consume_if([](const kit::KeyEvent& e) { return e.pressed && e.key == SDLK_LEFT; });
    if (auto stepped = slider_key_step(value, min, max, right, left)) {
      value = *stepped;
      changed = true;
    }
  }
  float k = x0 + (x1 - x0) * std::clamp((value - min) / (max - min), 0.0f, 1.0f);
  kit::Painter p = ui.painter();
  p.line(Vec2(x0, cy), Vec2(x1, cy), 4, c.track);
  p.line(Vec2(x0, cy), Vec2(k, cy), 4, fill_override ? *fill_override : c.accent);
  p.circle_filled(Vec2(k, cy), 8, c.knob);
  p.circle_stroke(Vec2(k, cy), 7.5f, 1, c.knob_border);
  if (r.focused) p.circle_stroke(Vec2(k, cy), 10.5f, 1.5f, c.accent);
  return changed;
}

void value_stepper(Ui& ui, std::string_view name, double& value, double step, std::pair<double, double> range,
                   std::string_view suffix, int decimals, EditorButtons* buttons) {
  auto [min, max] = range;
  bool changed = false;
  ui.child(kit::Direction::left_to_right, Vec2(ui.available_width(), 44), [&](Ui& row) {
    row.layout().spacing(Vec2(4, row.layout().spacing().y));
    Response minus = action_button(row, no_icon, "\xE2\x88\x92", ButtonLook::secondary, value > min + 1e-9);
    if (buttons) buttons->remember_editor_button(std::string(name) + " -", minus);
    if (minus.clicked) {
      value = std::max(value - step, min);
      changed = true;
    }
    Rect field = row.allocate_exact(Vec2(82, 44));
    kit::DragValueLook look{step / 4, min, max, decimals, suffix};
    if (kit::drag_value(row, kit::id_combine(row.next_auto_id(), name), value, field, look).changed) changed = true;
    Response plus = action_button(row, no_icon, "+", ButtonLook::secondary, value < max - 1e-9);
    if (buttons) buttons->remember_editor_button(std::string(name) + " +", plus);
    if (plus.clicked) {
      value = std::min(value + step, max);
      changed = true;
    }
  }, [](kit::Layout& l) { l.cross(kit::Align::center, 44); });
  if (changed) value = snap_to_step(value, step);
}

namespace {

// A segmented control's frame and cells, `widths` wide side by side: each cell senses
// clicks and focus, shows hover, press and the selected cell, and has its inside painted by
// `content` (cell index, rectangle, response, selected). The clicked cell, if any.
std::optional<std::size_t> segmented_cells(
    Ui& ui, std::string_view id_text, std::span<const float> widths, std::size_t selected,
    const std::function<void(std::size_t, const Rect&, const Response&, bool)>& content) {
  const ThemeColors& c = theme_colors(ui);
  float total = 0;
  for (float w : widths) total += w;
  Rect frame = ui.allocate_exact(Vec2(total + 4, 36));
  kit::Id base = kit::id_combine(ui.next_auto_id(), id_text);
  ui.sense(kit::id_combine(base, "frame"), frame, kit::Sense::hover());
  kit::Painter p = ui.painter();
  p.rect_filled(frame, 9, c.control);
  p.rect_stroke_inside(frame, 9, 1, c.control_border);
  std::optional<std::size_t> activated;
  float x = frame.Min.x + 2;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    Rect cell(x, frame.Min.y + 2, x + widths[i], frame.Max.y - 2);
    Response r = ui.sense(kit::id_combine(base, static_cast<std::uint64_t>(i)), cell, kit::grown_vertically(cell, 4),
                          kit::Sense::click_and_focus());
    bool is_selected = i == selected;
    if (is_selected) {
      p.rect_filled(cell, 7, c.accent_soft);
      p.rect_stroke_inside(cell, 7, 1, kit::faded(c.accent, 0.35f));
    } else if (r.pressed || r.hovered) {
      p.rect_filled(cell, 7, r.pressed ? c.pressed : c.hover);
    }
    content(i, cell, r, is_selected);
    draw_focus_ring(ui, r, cell, 8);
    if (r.clicked) activated = i;
    x += widths[i];
  }
  return activated;
}

}  // namespace

std::optional<std::size_t> segmented_choice(Ui& ui, std::string_view id_text, std::span<const SegmentedOption> options,
                                            std::size_t selected) {
  const ThemeColors& c = theme_colors(ui);
  std::vector<float> widths;
  for (const SegmentedOption& o : options) {
    float w = label_width(ui, FontFamily::semibold, 14, o.label) + 24;
    if (!o.second.empty()) w += label_width(ui, FontFamily::text, 14, o.second) + 6;
    widths.push_back(w);
  }
  kit::Painter p = ui.painter();
  return segmented_cells(ui, id_text, widths, selected, [&](std::size_t i, const Rect& seg, const Response&, bool on) {
    const SegmentedOption& o = options[i];
    FontFamily family = on ? FontFamily::semibold : FontFamily::text;
    float cy = seg.GetCenter().y;
    paint_label(p, family, 14, seg.Min.x + 12, cy, on ? c.accent : c.text, o.label);
    if (!o.second.empty()) {
      float lw = label_width(ui, family, 14, o.label);
      paint_label(p, FontFamily::text, 14, seg.Min.x + 12 + lw + 6, cy, on ? c.accent : c.text_dim, o.second);
    }
  });
}

std::optional<std::size_t> segmented_icon_switch(Ui& ui, std::string_view id_text,
                                                 std::span<const IconSwitchOption> options, std::size_t selected) {
  const ThemeColors& c = theme_colors(ui);
  std::vector<float> widths(options.size(), 40.0f);
  kit::Painter p = ui.painter();
  return segmented_cells(ui, id_text, widths, selected, [&](std::size_t i, const Rect& cell, const Response& r, bool on) {
    paint_icon(p, kit::centered_rect(cell.GetCenter(), Vec2(16, 16)), options[i].icon, on ? c.accent : c.text);
    ui.ctx().tooltip(r, options[i].tooltip);
  });
}

}  // namespace fotarium::app::ui
