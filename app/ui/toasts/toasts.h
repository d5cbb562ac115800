// Toasts: every notice of the application state as a small card in the window's bottom-right
// corner, above the status bar, oldest at the top. A toast lives exactly as long as its
// notice; the toasts only ask for the repaint that lets the notice upkeep remove it on time,
// and remove the notices whose card was closed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/state/activity.h"
#include "app/ui/widgets/labels.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

// 4 s for information, 8 s for an error.
double notice_lifetime(const Notice& notice);
// Seconds from `now` until the earliest notice expires (0 for one already past), plus 30 ms;
// none without notices.
std::optional<double> toasts_repaint_delay(const std::vector<Notice>& notices, SteadyTime now);
// W: the content width (its edges on the 1/32-point grid) less 32, at most 380.
float toast_width(const Rect& content);
// Removes every notice whose key is `key`, the others kept in order.
void remove_notices_with_key(std::vector<Notice>& notices, const std::string& key);

// Once per frame, after the screen and the sheet host, whatever screen is shown.
void show_toasts(AppState& state, kit::Context& ctx);
void toast_card(Ui& ui, float width, const Notice& notice, const ThemeColors& colors,
                std::optional<std::string>& dismissed);
void toast_row(Ui& row, const Notice& notice, const ThemeColors& colors, std::optional<std::string>& dismissed,
               float width);
void toast_texts(Ui& column, float width, const Notice& notice, const ThemeColors& colors);

}  // namespace fotarium::app::ui
