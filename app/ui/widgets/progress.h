// Widgets that report rather than edit: the progress bar, the spinner and the tinted note.
#pragma once

#include <string_view>

#include "app/ui/widgets/labels.h"

namespace fotarium::app::ui {

void progress_bar(Ui& ui, float fraction, float width);
// The bar's width inside a track of `width`: 0 for none, else at least 6.
float progress_fill_width(float fraction, float width);
void spinner(Ui& ui, float size);
void paint_spinner(const kit::Painter& painter, const Rect& rect, Color arc, Color track, float time);
// The spinner's track radius in `rect`: min(width, height) / 2 − 1.5.
float spinner_radius(const Rect& rect);
void show_tinted_note(Ui& ui, const ThemeColors& colors, Color tint, Icon icon, std::string_view text);

}  // namespace fotarium::app::ui
