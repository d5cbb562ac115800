// The main menu's conditions as the application state gives them: the current project,
// the view's files with their selection, marks, flags and kinds, the view mode and the
// window settings. What the state does not hold (undo stacks, phones, the service's
// sign-in) is left at "none" for the caller to fill in.
#pragma once

#include "app/ui/menus/main_menu.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

MainMenuFacts main_menu_facts(const AppState& state);

}  // namespace fotarium::app::ui
