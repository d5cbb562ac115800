#include "app/ui/preview_info/update_texts.h"

#include <algorithm>

namespace fotarium::app::ui {

namespace {

constexpr float default_text_size = 14;

Response bold_label(Ui& ui, std::string_view text, float size, Color color) {
  float wrap = std::max(1.0f, ui.available_width());
  Vec2 ts = kit::text_size(ui.fonts(), kit::FontFamily::bold, size, text, wrap);
  if (text.empty()) ts = Vec2(0, size);
  Response r = ui.allocate_and_sense(Vec2(std::min(ts.x, wrap), ts.y), kit::Sense::hover());
  ui.painter().text(kit::FontFamily::bold, size, r.rect.Min, color, text, wrap);
  return r;
}

}  // namespace

void update_heading(Ui& ui, std::string_view text) { bold_label(ui, text, 17, theme_colors(ui).text); }

void update_note(Ui& ui, std::string_view text) { text_label(ui, text, default_text_size, theme_colors(ui).text_dim); }

void update_whats_new(Ui& ui, const std::vector<std::string>& notes) {
  if (notes.empty()) return;
  const ThemeColors& colors = theme_colors(ui);
  ui.add_space(8);
  bold_label(ui, "What’s New", default_text_size, colors.text);
  ui.scroll_area("whats-new", whats_new_max_height, [&](Ui& area, Rect) {
    for (const std::string& note : notes) {
      area.child(kit::Direction::left_to_right, Vec2(area.available_width(), 0), [&](Ui& row) {
        text_label(row, "•", default_text_size, colors.text);
        row.child(kit::Direction::top_down, Vec2(row.available_width(), 0),
                  [&](Ui& cell) { text_label(cell, note, default_text_size, colors.text); });
      });
    }
  });
}

}  // namespace fotarium::app::ui
