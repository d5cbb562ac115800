#include "app/ui/card_stack.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/ui/kit/painter.h"

namespace fotarium::app::ui {

std::vector<kit::Rect> card_stack(kit::Context& ctx, kit::Id stack_id, const CardStackLook& look,
                                  const std::vector<std::string>& keys,
                                  const std::function<void(std::size_t, kit::Ui&)>& card) {
  std::vector<kit::Rect> frames;
  struct Drawn {
    float height = 0;
    std::uint64_t frame = 0;
  };
  Drawn& drawn = ctx.memory().kept<Drawn>(stack_id);
  bool hidden = drawn.frame == 0 || drawn.frame + 1 != ctx.frame_number();
  drawn.frame = ctx.frame_number();
  kit::Rect stack(look.right - look.width, look.bottom - std::max(drawn.height, 1.0f), look.right, look.bottom);
  ctx.area(look.area, look.layer, stack, [&](kit::Ui& outer) {
    ImDrawList* list = outer.painter().draw_list();
    // Shadows reach past the stack's rectangle.
    list->PushClipRect(kit::Vec2(0, 0), ctx.screen_size(), false);
    float y = stack.Min.y;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      list->ChannelsSplit(2);
      list->ChannelsSetCurrent(1);
      kit::Rect inner(stack.Min.x + look.margin_left, y + look.margin_top, stack.Max.x - look.margin_right,
                      std::numeric_limits<float>::infinity());
      kit::Ui ui(ctx, kit::Layout(inner, kit::Direction::top_down, kit::Vec2(0, 0)), kit::id_combine(stack_id, keys[i]),
                 look.layer, list);
      ui.set_hidden(hidden);
      card(i, ui);
      float content = ui.layout().empty() ? 0 : ui.layout().used().GetHeight();
      kit::Rect frame(stack.Min.x, y, stack.Max.x, y + look.margin_top + content + look.margin_bottom);
      list->ChannelsSetCurrent(0);
      kit::Painter p = outer.painter();
      p.shadow(frame, look.radius, kit::Vec2(0, 4), 16, look.shadow);
      p.rect_filled(frame, look.radius, look.fill);
      p.rect_stroke_inside(frame, look.radius, 1, look.border);
      list->ChannelsMerge();
      y = frame.Max.y + look.gap;
      frames.push_back(frame);
    }
    float total = y - look.gap - stack.Min.y;
    if (std::fabs(total - drawn.height) > 0.01f) ctx.repaint().request();
    drawn.height = total;
    list->PopClipRect();
  }, true, hidden);
  if (hidden) ctx.repaint().request();
  return frames;
}

}  // namespace fotarium::app::ui
