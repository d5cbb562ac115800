// The rows of every menu and popup, and the button that opens a menu showing its choice.
#pragma once

#include <string_view>

#include "app/ui/widgets/labels.h"

namespace fotarium::app::ui {

Response menu_item(Ui& ui, Icon icon, std::string_view label, std::string_view shortcut, bool checked, bool enabled,
                   bool check_column);
void menu_separator(Ui& ui);
void menu_heading(Ui& ui, std::string_view text);
Response dropdown_button(Ui& ui, Icon icon, std::string_view caption, std::string_view value, bool active);
// Where the label of a menu row starts, from the row's left edge.
float menu_item_label_offset(bool check_column, bool has_icon);

}  // namespace fotarium::app::ui
