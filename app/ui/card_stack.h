// A column of cards that hangs from a point near the window's bottom-right corner and grows
// upwards: the toasts and the job result cards. Each card's content is laid out first and
// its rounded, shadowed frame painted behind it, sized to what the content took.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/ui/kit/context.h"

namespace fotarium::app::ui {

struct CardStackLook {
  const char* area = "";          // the toolkit area's name
  kit::Layer layer = kit::Layer::foreground;
  float width = 0;
  float right = 0;                // the stack's right and bottom edges, in screen points
  float bottom = 0;
  float gap = 8;                  // between cards
  float margin_left = 0, margin_top = 0, margin_right = 0, margin_bottom = 0;
  float radius = 10;
  kit::Color fill, border, shadow;
};

// Draws one card per key, top to bottom; `card(i, ui)` fills card i. Returns each card's
// frame. The stack's height is known only once drawn: a stack not drawn in the frame before
// is measured hidden and shown from the next frame, for which a repaint is asked.
std::vector<kit::Rect> card_stack(kit::Context& ctx, kit::Id stack_id, const CardStackLook& look,
                                  const std::vector<std::string>& keys,
                                  const std::function<void(std::size_t, kit::Ui&)>& card);

}  // namespace fotarium::app::ui
