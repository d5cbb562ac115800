#include "app/ui/widgets/option_row.h"

#include <algorithm>

namespace fotarium::app::ui {

void option_row(Ui& ui, std::string_view title, std::string_view description, const std::function<void(Ui&)>& control,
                float control_width) {
  const Palette& P = theme_colors(ui);
  float W = ui.available_width();
  ui.child(kit::Direction::left_to_right, Vec2(W, 0), [&](Ui& row) {
    float top = row.layout().bounds().Min.y;
    // The text column keeps W less the control's room whatever the control draws, so text
    // wraps there.
    Rect column = row.child(kit::Direction::top_down, Vec2(W - control_width, 0), [&](Ui& text) {
      text.add_space(4);
      text.layout().spacing(Vec2(text.layout().spacing().x, 1));
      text_label(text, title, 14, P.text);
      if (!description.empty()) text_label(text, description, 12, P.text_dim);
    });
    float height = std::max(44.0f, column.Max.y - top);
    row.child(kit::Direction::right_to_left, Vec2(0, height), control,
              [&](kit::Layout& l) { l.cross(kit::Align::center, height); });
    row.layout().include(Rect(row.layout().bounds().Min.x, top, row.layout().bounds().Min.x + 1, top + height));
  });
}

}  // namespace fotarium::app::ui
