// The script's view of the library window: what it shows (mode, order, groups, collection,
// panels, appearance, search), what is selected and open in the preview, which sheet is up
// and the remembered answer to the marked-or-selected question. Each is the toolbar's,
// sidebar's or menu's own operation on the state, with the settings following.
#pragma once

#include <vector>

#include "app/automation/runner.h"

namespace fotarium::app {

// The built-in commands of this file, for the executor.
std::vector<AutomationCommand> view_builtin_commands();

}  // namespace fotarium::app
