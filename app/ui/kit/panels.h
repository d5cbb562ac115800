// Edge panels and the central region: each frame the window's rectangle is cut from the
// edges inward (side panels, top and bottom panels), and what remains is the central region.
// A side panel may be resized by dragging its inner edge; a top or bottom panel is as high
// as its content was in the previous frame (at least its minimum).
#pragma once

#include <functional>
#include <string_view>

#include "app/ui/kit/context.h"

namespace fotarium::app::ui::kit {

enum class Edge { left, right, top, bottom };

struct PanelStyle {
  Color fill;
  Color line;          // the 1-pt separator on the panel's inner edge; none when transparent
  Vec2 margin{0, 0};   // inner margins, left/right and top/bottom
};

// Cuts `size` points from `edge` of `remaining`; returns the panel's rectangle.
Rect cut_edge(Rect& remaining, Edge edge, float size);

class PanelHost {
 public:
  PanelHost(Context& ctx, Rect screen) : ctx_(ctx), remaining_(screen) {}

  // A left or right panel `width` wide; with `min_width` < `max_width` its inner edge can be
  // dragged and `width` changes (clamped). Returns the panel's rectangle.
  Rect side_panel(std::string_view name, Edge edge, float& width, float min_width, float max_width,
                  const PanelStyle& style, const std::function<void(Ui&)>& body);
  // A top or bottom panel as high as its content (at least `min_height`).
  Rect edge_panel(std::string_view name, Edge edge, float min_height, const PanelStyle& style,
                  const std::function<void(Ui&)>& body);
  // What remains, as the central region.
  void central_panel(std::string_view name, const PanelStyle& style, const std::function<void(Ui&)>& body);
  const Rect& remaining() const { return remaining_; }

 private:
  void fill(std::string_view name, const Rect& rect, Edge edge, const PanelStyle& style,
            const std::function<void(Ui&)>& body, Layout* used = nullptr);
  Context& ctx_;
  Rect remaining_;
};

}  // namespace fotarium::app::ui::kit
