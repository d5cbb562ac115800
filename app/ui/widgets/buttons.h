// The text buttons of the window: `action_button` in its four looks, the footer pair of
// every sheet, links that lead out of the window, and the toolkit's plain button.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "app/ui/widgets/labels.h"

namespace fotarium::app::ui {

enum class ButtonLook : std::uint8_t { primary = 0, secondary = 1, quiet = 2, danger = 3 };

float measure_button_label(const kit::FontSet& fonts, Icon icon, std::string_view label, ButtonLook look);
Response action_button(Ui& ui, Icon icon, std::string_view label, ButtonLook look, bool enabled,
                       std::optional<Color> fill_override = std::nullopt);
// (primary activated, cancel activated)
std::pair<bool, bool> sheet_footer_buttons(Ui& ui, std::string_view label, bool enabled);
Response link_button(Ui& ui, std::string_view text);
Response stock_button(Ui& ui, std::string_view text, bool primary, bool enabled);

}  // namespace fotarium::app::ui
