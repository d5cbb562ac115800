// The executor of script lines: the built-in commands first, then the registry that the
// features' command tables make up, in their fixed order.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "app/automation/runner.h"
#include "app/automation/screenshot_png.h"

namespace fotarium::app {

// The words the executor answers itself, whether or not their feature is drawn yet: a word
// whose command is not built answers as an unregistered one does.
std::span<const std::string_view> automation_builtin_words();

// The registry: every feature's command table in the fixed order, each table in its own
// order, then the commands the existing scripts use until the library commands replace them.
std::vector<AutomationCommand> automation_registry();

// Runs the built-in of that exact word, else the first registry entry of that exact name;
// "unknown command" when neither exists.
AutomationOutcome run_automation_command(AutomationRunner& runner, AppState& state, std::string_view word,
                                         std::string_view argument);

}  // namespace fotarium::app
