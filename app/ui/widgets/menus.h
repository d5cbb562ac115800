// The rows of every menu and popup, and the button that opens a menu showing its choice.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "app/ui/widgets/labels.h"

namespace fotarium::app::ui {

Response menu_item(Ui& ui, Icon icon, std::string_view label, std::string_view shortcut, bool checked, bool enabled,
                   bool check_column);
// A row that opens a submenu at its side while the pointer rests on it (or a click or Enter
// reaches it); `body` draws the submenu's rows, at least `min_width` wide. The submenu
// closes when the pointer goes to another row of the menu.
void submenu_item(Ui& ui, Icon icon, std::string_view label, bool enabled, float min_width,
                  const std::function<void(Ui&)>& body);
void menu_separator(Ui& ui);
void menu_heading(Ui& ui, std::string_view text);
Response dropdown_button(Ui& ui, Icon icon, std::string_view caption, std::string_view value, bool active);

// The file commands of the application (open, edit, copy, move, marks, sending, ...),
// laid out into an open context menu for the file that was clicked: they act on the
// selection when it holds that file, else on the file alone. The application state
// provides them; grid, list, culling stage and inspector only open the menu.
class FileContextMenu {
 public:
  virtual ~FileContextMenu() = default;
  virtual void file_context_menu(Ui& menu, const std::string& clicked_id) = 0;
};

// The width the grid's and the list's file menus open at, at least.
inline constexpr float file_menu_min_width = 220;

// The body of the file context menu that its callers share: the file commands for the
// clicked file, nothing of its own.
void file_context_menu_body(FileContextMenu& commands, Ui& menu, const std::string& clicked_id);
// Where the label of a menu row starts, from the row's left edge.
float menu_item_label_offset(bool check_column, bool has_icon);

}  // namespace fotarium::app::ui
