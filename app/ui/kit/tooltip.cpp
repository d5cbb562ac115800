#include "app/ui/kit/tooltip.h"

#include <algorithm>

#include "app/ui/kit/context.h"

namespace fotarium::app::ui::kit {

void show_tooltip(Context& ctx, std::string_view text) {
  const Style& st = ctx.style();
  const TextStyle& body = st.body;
  const text::TextLayout& layout = ctx.fonts().layout(body.family, body.size, text, body.size * 30);
  float margin = st.menu_margin;
  Vec2 size = layout.size();
  Vec2 frame_size(size.x + 2 * margin, size.y + 2 * margin);
  Vec2 pointer = ctx.interaction().pointer().known ? ctx.interaction().pointer().pos : Vec2(0, 0);
  Vec2 screen = ctx.screen_size();
  // Below and to the right of the pointer, moved back onto the screen where it would leave it.
  Vec2 pos(pointer.x + 16, pointer.y + 8);
  if (pos.x + frame_size.x > screen.x) pos.x = std::max(0.0f, screen.x - frame_size.x);
  if (pos.y + frame_size.y > screen.y) pos.y = std::max(0.0f, pointer.y - 4 - frame_size.y);
  Rect frame = rect_from_size(pos, frame_size);
  ctx.area("##tooltip", Layer::tooltip, frame, [&](Ui& ui) {
    Painter p = ui.painter();
    p.draw_list()->PushClipRect(Vec2(0, 0), screen, false);
    p.shadow(frame, st.widget_radius, st.popup_shadow.offset, st.popup_shadow.blur, st.popup_shadow.color);
    p.rect_filled(frame, st.widget_radius, st.window_fill);
    p.rect_stroke_inside(frame, st.widget_radius, 1, st.border);
    p.text_layout(layout, Vec2(frame.Min.x + margin, frame.Min.y + margin), st.text);
    p.draw_list()->PopClipRect();
  }, false);
}

}  // namespace fotarium::app::ui::kit
