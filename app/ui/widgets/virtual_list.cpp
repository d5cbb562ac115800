#include "app/ui/widgets/virtual_list.h"

#include <algorithm>
#include <limits>
#include <optional>

#include <SDL_keycode.h>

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

namespace {

// The row whose widget held the focus when the list was drawn last.
struct FocusedRow {
  std::size_t row = 0;
  kit::Id widget = 0;
};

}  // namespace

void virtual_row_list(Ui& ui, std::string_view id, float max_height, std::size_t count,
                      const std::function<float(std::size_t)>& row_height,
                      const std::function<void(Ui&, std::size_t)>& draw_row) {
  auto [tops, total] = row_tops(count, row_height);
  kit::Interaction& in = ui.ctx().interaction();
  FocusedRow& focus = ui.ctx().memory().kept<FocusedRow>(kit::id_combine(ui.make_id(id), "focused-row"));
  std::optional<std::size_t> target;
  if (focus.widget != 0 && focus.widget == in.focused() && focus.row < count) {
    long moves = 0;
    ui.ctx().input().consume_if([&](const kit::KeyEvent& e) {
      bool plain = !e.modifiers.ctrl && !e.modifiers.alt && !e.modifiers.shift;
      if (!e.pressed || !plain || (e.key != SDLK_UP && e.key != SDLK_DOWN)) return false;
      moves += e.key == SDLK_DOWN ? 1 : -1;
      return true;
    });
    long row = std::clamp(static_cast<long>(focus.row) + moves, 0L, static_cast<long>(count) - 1);
    if (moves != 0 && static_cast<std::size_t>(row) != focus.row) {
      target = static_cast<std::size_t>(row);
      ui.reveal_in_next_scroll_area(tops[*target], tops[*target] + row_height(*target));
    }
  }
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
      row_ui.set_hidden(content.hidden());
      painter.push_clip(row);
      // The row the keys moved to takes the focus with its first focusable widget.
      if (target == i) in.focus_next_registered();
      bool seen_before = in.focused_drawn();
      kit::Id focused_before = in.focused();
      draw_row(row_ui, i);
      if (target == i) in.cancel_focus_next();
      if (in.focused_drawn() && (!seen_before || in.focused() != focused_before)) focus = {i, in.focused()};
      painter.pop_clip();
    }
  }, total);
}

}  // namespace fotarium::app::ui
