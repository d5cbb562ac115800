#include "app/ui/widgets/virtual_list.h"

#include <algorithm>
#include <limits>

namespace fotarium::app::ui {

std::pair<std::vector<float>, float> row_tops(std::size_t count, const std::function<float(std::size_t)>& height) {
  std::vector<float> tops(count);
  float y = 0;
  for (std::size_t i = 0; i < count; ++i) {
    tops[i] = y;
    y += height(i);
  }
  return {std::move(tops), y};
}

std::pair<std::size_t, std::size_t> visible_rows(const std::vector<float>& tops, float top, float bottom) {
  if (tops.empty()) return {0, 0};
  // The last row whose top is at or above the viewport's top edge (row 0 when above it).
  auto after = std::upper_bound(tops.begin(), tops.end(), top);
  std::size_t first = after == tops.begin() ? 0 : static_cast<std::size_t>(after - tops.begin()) - 1;
  std::size_t end = first;
  while (end < tops.size() && tops[end] < bottom) ++end;
  return {first, end};
}

void virtual_row_list(Ui& ui, std::string_view id, float max_height, std::size_t count,
                      const std::function<float(std::size_t)>& row_height,
                      const std::function<void(Ui&, std::size_t)>& draw_row) {
  auto [tops, total] = row_tops(count, row_height);
  ui.scroll_area(id, max_height, [&](Ui& content, Rect viewport) {
    auto [first, end] = visible_rows(tops, viewport.Min.y, viewport.Max.y);
    Vec2 origin = content.layout().bounds().Min;
    float width = content.available_width();
    kit::Painter painter = content.painter();
    for (std::size_t i = first; i < end; ++i) {
      Rect row(origin.x, origin.y + tops[i], origin.x + width, origin.y + tops[i] + row_height(i));
      kit::Layout layout(row, kit::Direction::top_down, content.layout().spacing());
      Ui row_ui(content.ctx(), layout, content.make_id(static_cast<std::uint64_t>(i)), content.layer(),
                painter.draw_list());
      painter.push_clip(row);
      draw_row(row_ui, i);
      painter.pop_clip();
    }
  }, total);
}

}  // namespace fotarium::app::ui
