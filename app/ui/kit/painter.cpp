#include "app/ui/kit/painter.h"

#include <algorithm>

namespace fotarium::app::ui::kit {

namespace {
ImDrawFlags draw_flags(unsigned corners) {
  if (corners == corners_none) return ImDrawFlags_RoundCornersNone;
  ImDrawFlags f = 0;
  if (corners & 1) f |= ImDrawFlags_RoundCornersTopLeft;
  if (corners & 2) f |= ImDrawFlags_RoundCornersTopRight;
  if (corners & 4) f |= ImDrawFlags_RoundCornersBottomLeft;
  if (corners & 8) f |= ImDrawFlags_RoundCornersBottomRight;
  return f;
}
}  // namespace

ImU32 paint_color(Color c) {
  if (GImGui == nullptr) return to_straight(c);
  return ImGui::GetColorU32(to_straight(c));
}

void Painter::rect_filled(const Rect& r, float radius, Color fill, unsigned corners) const {
  if (fill.a == 0) return;
  list_->AddRectFilled(r.Min, r.Max, paint_color(fill), radius, draw_flags(corners));
}

void Painter::rect_stroke_inside(const Rect& r, float radius, float width, Color color, unsigned corners) const {
  if (color.a == 0 || width <= 0) return;
  // Dear ImGui draws a rectangle's outline half a unit inside the corners it is given.
  float h = width / 2 - 0.5f;
  list_->AddRect(Vec2(r.Min.x + h, r.Min.y + h), Vec2(r.Max.x - h, r.Max.y - h), paint_color(color),
                 std::max(0.0f, radius - width / 2), draw_flags(corners), width);
}

void Painter::rect_stroke_outside(const Rect& r, float radius, float width, Color color) const {
  if (color.a == 0 || width <= 0) return;
  float h = width / 2 + 0.5f;
  list_->AddRect(Vec2(r.Min.x - h, r.Min.y - h), Vec2(r.Max.x + h, r.Max.y + h), paint_color(color),
                 radius + width / 2, 0, width);
}

void Painter::circle_filled(Vec2 c, float radius, Color fill) const {
  if (fill.a == 0) return;
  list_->AddCircleFilled(c, radius, paint_color(fill), 0);
}

void Painter::circle_stroke(Vec2 c, float radius, float width, Color color) const {
  if (color.a == 0) return;
  list_->AddCircle(c, radius, paint_color(color), 0, width);
}

void Painter::line(Vec2 a, Vec2 b, float width, Color color) const {
  if (color.a == 0) return;
  list_->AddLine(a, b, paint_color(color), width);
}

void Painter::polyline(const Vec2* points, int count, float width, Color color) const {
  if (color.a == 0 || count < 2) return;
  list_->AddPolyline(points, count, paint_color(color), ImDrawFlags_None, width);
}

void Painter::shadow(const Rect& r, float radius, Vec2 offset, float blur, Color color) const {
  if (color.a == 0) return;
  // A blur approximated by rings of growing rounded rectangles: each adds a share of the
  // colour, so the edge falls off over `blur` points.
  constexpr int kSteps = 10;
  Color step = faded(color, 1.8f / kSteps);
  Rect base(r.Min + offset, r.Max + offset);
  for (int i = kSteps; i >= 1; --i) {
    float grow = blur * 0.5f * (static_cast<float>(i) / kSteps) - blur * 0.15f;
    Rect g = grown(base, grow);
    list_->AddRectFilled(g.Min, g.Max, paint_color(step), std::max(0.0f, radius + grow));
  }
}

void Painter::text(FontFamily family, float size, Vec2 pos, Color color, std::string_view text,
                   float wrap_width) const {
  if (text.empty() || color.a == 0 || !fonts_->loaded()) return;
  fonts_->draw(list_, fonts_->layout(family, size, text, wrap_width), pos, paint_color(color));
}

void Painter::text_layout(const text::TextLayout& layout, Vec2 pos, Color color) const {
  if (color.a == 0 || !fonts_->loaded()) return;
  fonts_->draw(list_, layout, pos, paint_color(color));
}

}  // namespace fotarium::app::ui::kit
