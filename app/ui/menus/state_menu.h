// The main menu as far as the application state carries it: the conditions it reads (the
// current project, the view's files with their selection, marks, flags and kinds, the
// view mode, the window settings and the undo history) and the actions that only change
// the state. What the state does not hold (phones, the service's sign-in) is left at
// "none" for the caller to fill in, and the actions that open sheets or start other
// features are the caller's.
#pragma once

#include "app/ui/menus/main_menu.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

MainMenuFacts main_menu_facts(const AppState& state);
// Runs `action` when it is one of the state's own (rescan, view mode, the three check
// rows, Get Info, Select All, Undo, Redo, Clear Marks, the camera import) and says
// whether it was.
bool run_state_menu_action(AppState& state, MenuAction action);

}  // namespace fotarium::app::ui
