// Drawing in points with the program's premultiplied colours. Every colour passes through
// Dear ImGui's GetColorU32, so a region marked disabled fades what is painted in it.
#pragma once

#include <string_view>

#include "app/ui/kit/color.h"
#include "app/ui/kit/fonts.h"
#include "app/ui/kit/geometry.h"

namespace fotarium::app::ui::kit {

enum Corners : unsigned {
  corners_none = 0,
  corners_top = 1 | 2,
  corners_bottom = 4 | 8,
  corners_all = 15,
};

class Painter {
 public:
  Painter(ImDrawList* list, const FontSet* fonts) : list_(list), fonts_(fonts) {}

  void rect_filled(const Rect& r, float radius, Color fill, unsigned corners = corners_all) const;
  // A stroke lying inside the rectangle's edge.
  void rect_stroke_inside(const Rect& r, float radius, float width, Color color, unsigned corners = corners_all) const;
  // A stroke lying outside the rectangle's edge (focus rings).
  void rect_stroke_outside(const Rect& r, float radius, float width, Color color) const;
  void circle_filled(Vec2 center, float radius, Color fill) const;
  void circle_stroke(Vec2 center, float radius, float width, Color color) const;
  void line(Vec2 a, Vec2 b, float width, Color color) const;
  void polyline(const Vec2* points, int count, float width, Color color) const;
  // Soft shadow of a rounded rectangle: offset, blur radius, colour at the shape's core.
  void shadow(const Rect& r, float radius, Vec2 offset, float blur, Color color) const;
  // Text with its top-left at `pos`; wraps at `wrap_width` when positive.
  void text(FontFamily family, float size, Vec2 pos, Color color, std::string_view text, float wrap_width = 0) const;
  // Text laid out beforehand (by `fonts().layout`), with its top-left at `pos`.
  void text_layout(const text::TextLayout& layout, Vec2 pos, Color color) const;
  void push_clip(const Rect& r) const { list_->PushClipRect(r.Min, r.Max, true); }
  void pop_clip() const { list_->PopClipRect(); }

  ImDrawList* draw_list() const { return list_; }
  const FontSet& fonts() const { return *fonts_; }

 private:
  ImDrawList* list_;
  const FontSet* fonts_;
};

// The colour as handed to the draw list: straight alpha, faded by a disabled region.
ImU32 paint_color(Color c);

}  // namespace fotarium::app::ui::kit
