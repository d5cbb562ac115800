#include "app/ui/menus/flag_rating_menu.h"

#include <cstdint>
#include <string_view>

#include "app/state/library_edits.h"
#include "app/ui/widgets/menus.h"

namespace fotarium::app::ui {

namespace {

struct FlagRow {
  std::string_view label;
  std::string_view shortcut;
  std::uint8_t value;
};
constexpr FlagRow flag_rows[] = {{"Pick", "P", 0}, {"Reject", "X", 1}, {"Clear Flag", "U", 2}};
constexpr std::string_view digits[] = {"0", "1", "2", "3", "4", "5"};

}  // namespace

void flag_rating_menu(AppState& state, const std::vector<std::string>& target_ids, kit::Ui& menu) {
  for (const FlagRow& row : flag_rows) {
    if (menu_item(menu, no_icon, row.label, row.shortcut, false, true, false).clicked)
      set_rating_or_flag(state, target_ids, false, row.value);
  }
  menu_separator(menu);
  for (std::uint8_t stars = 1; stars <= 5; ++stars) {
    std::string label;
    for (std::uint8_t i = 0; i < stars; ++i) label += "\u2605";
    if (menu_item(menu, no_icon, label, digits[stars], false, true, false).clicked)
      set_rating_or_flag(state, target_ids, true, stars);
  }
  if (menu_item(menu, no_icon, "Clear Rating", digits[0], false, true, false).clicked)
    set_rating_or_flag(state, target_ids, true, 0);
}

}  // namespace fotarium::app::ui
