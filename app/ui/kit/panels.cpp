#include "app/ui/kit/panels.h"

#include <algorithm>
#include <string>

namespace fotarium::app::ui::kit {

Rect cut_edge(Rect& remaining, Edge edge, float size) {
  Rect panel = remaining;
  switch (edge) {
    case Edge::left:
      panel.Max.x = std::min(remaining.Max.x, remaining.Min.x + size);
      remaining.Min.x = panel.Max.x;
      break;
    case Edge::right:
      panel.Min.x = std::max(remaining.Min.x, remaining.Max.x - size);
      remaining.Max.x = panel.Min.x;
      break;
    case Edge::top:
      panel.Max.y = std::min(remaining.Max.y, remaining.Min.y + size);
      remaining.Min.y = panel.Max.y;
      break;
    case Edge::bottom:
      panel.Min.y = std::max(remaining.Min.y, remaining.Max.y - size);
      remaining.Max.y = panel.Min.y;
      break;
  }
  return panel;
}

void PanelHost::fill(std::string_view name, const Rect& rect, Edge edge, const PanelStyle& style,
                     const std::function<void(Ui&)>& body, Layout* used) {
  ctx_.area(name, Layer::background, rect, [&](Ui& ui) {
    Painter p = ui.painter();
    p.rect_filled(rect, 0, style.fill);
    if (style.line.a) {
      switch (edge) {
        case Edge::left: p.rect_filled(Rect(rect.Max.x - 1, rect.Min.y, rect.Max.x, rect.Max.y), 0, style.line); break;
        case Edge::right: p.rect_filled(Rect(rect.Min.x, rect.Min.y, rect.Min.x + 1, rect.Max.y), 0, style.line); break;
        case Edge::top: p.rect_filled(Rect(rect.Min.x, rect.Max.y - 1, rect.Max.x, rect.Max.y), 0, style.line); break;
        case Edge::bottom: p.rect_filled(Rect(rect.Min.x, rect.Min.y, rect.Max.x, rect.Min.y + 1), 0, style.line); break;
      }
    }
    Rect inner(rect.Min.x + style.margin.x, rect.Min.y + style.margin.y, rect.Max.x - style.margin.x,
               edge == Edge::top || edge == Edge::bottom ? 1e9f : rect.Max.y - style.margin.y);
    ui.layout() = Layout(inner, Direction::top_down, ui.style().imgui.ItemSpacing);
    body(ui);
    if (used) *used = ui.layout();
  });
}

Rect PanelHost::side_panel(std::string_view name, Edge edge, float& width, float min_width, float max_width,
                           const PanelStyle& style, const std::function<void(Ui&)>& body) {
  width = std::clamp(width, min_width, std::max(min_width, max_width));
  Rect rect = cut_edge(remaining_, edge, width);
  fill(name, rect, edge, style, body);
  if (min_width < max_width) {
    // The inner edge is a handle a few points wide, sensed above the panel's content.
    float x = edge == Edge::left ? rect.Max.x : rect.Min.x;
    Rect handle(x - 3, rect.Min.y, x + 3, rect.Max.y);
    std::string handle_name = std::string(name) + "##edge";
    ctx_.area(handle_name, Layer::middle, handle, [&](Ui& ui) {
      Response r = ui.sense(ui.make_id("resize"), handle, Sense::drag_only());
      if (r.hovered || r.dragged) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
      if (r.dragged) {
        float pointer = ctx_.interaction().pointer().pos.x;
        float wanted = edge == Edge::left ? pointer - rect.Min.x : rect.Max.x - pointer;
        width = std::clamp(wanted, min_width, max_width);
      }
    });
  }
  return rect;
}

Rect PanelHost::edge_panel(std::string_view name, Edge edge, float min_height, const PanelStyle& style,
                           const std::function<void(Ui&)>& body) {
  float& height = ctx_.memory().kept<float>(id_combine(id_combine(0, name), "panel-height"));
  Rect rect = cut_edge(remaining_, edge, std::max(height, min_height));
  Layout used(rect, Direction::top_down);
  fill(name, rect, edge, style, body, &used);
  float content = used.empty() ? 0 : used.used().GetHeight() + 2 * style.margin.y;
  float wanted = std::max(content, min_height);
  if (std::abs(wanted - std::max(height, min_height)) > 0.01f) ctx_.repaint().request();
  height = wanted;
  return rect;
}

void PanelHost::central_panel(std::string_view name, const PanelStyle& style, const std::function<void(Ui&)>& body) {
  fill(name, remaining_, Edge::top, PanelStyle{style.fill, Color{}, style.margin}, [&](Ui& ui) {
    ui.layout() = Layout(Rect(remaining_.Min.x + style.margin.x, remaining_.Min.y + style.margin.y,
                              remaining_.Max.x - style.margin.x, remaining_.Max.y - style.margin.y),
                         Direction::top_down, ui.style().imgui.ItemSpacing);
    body(ui);
  });
}

}  // namespace fotarium::app::ui::kit
