// The compact buttons of toolbars, inspectors and filter rows: icon buttons, chips and pills.
#pragma once

#include <string_view>

#include "app/ui/widgets/labels.h"

namespace fotarium::app::ui {

Response icon_button(Ui& ui, Icon icon, std::string_view tooltip, bool active);
Response small_icon_button(Ui& ui, Icon icon, std::string_view tooltip);
Response favorite_button(Ui& ui, bool favorite, std::string_view tooltip);
Response toggle_chip(Ui& ui, Icon icon, std::string_view label, bool selected);
Response filter_toggle(Ui& ui, Icon off_icon, Icon on_icon, std::string_view label, bool selected);
Response flag_button(Ui& ui, bool pick, bool set);
Response list_row_button(Ui& ui, const ThemeColors& colors, std::string_view label, bool selected);

}  // namespace fotarium::app::ui
