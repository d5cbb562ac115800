// The Flag and Rating submenu of the file context menu: pick, reject or clear the flag,
// one to five stars or no rating, for every photo among the menu's targets at once. The
// shortcut texts name the keys the views handle; the submenu handles no key itself.
#pragma once

#include <string>
#include <vector>

#include "app/ui/kit/context.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

// Its caller opens it at least this wide.
inline constexpr float flag_rating_menu_width = 200;

void flag_rating_menu(AppState& state, const std::vector<std::string>& target_ids, kit::Ui& menu);

}  // namespace fotarium::app::ui
