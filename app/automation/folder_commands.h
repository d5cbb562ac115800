// The automation commands of virtual folders: `virtual-folder` creates, edits, opens,
// deletes and fills folders through the operations the folders panel and its menus use,
// and `print-folders` prints the current project's folders as one line of JSON.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "app/automation/runner.h"

namespace fotarium::app {

inline constexpr std::string_view kVirtualFolderUsage =
    "virtual-folder new|smart|rule|save|open|edit|delete|exclude|include|add|remove|drop …";

// The two commands, `virtual-folder` first.
std::vector<AutomationCommand> folder_automation_commands();

// The id of the current project's first folder whose name equals the trimmed `name`, ASCII
// letters compared without regard to case; "no folder " and the name as given otherwise.
std::expected<std::string, std::string> find_folder_by_name(const AppState& state, std::string_view name);

std::expected<void, std::string> virtual_folder_command(AppState& state, std::string_view argument);

// The line `print-folders` prints: compact JSON with sorted keys, texts made valid UTF-8
// (bytes that are not become U+FFFD). "open a project" without a current project.
std::expected<std::string, std::string> print_folders_line(AppState& state);
std::expected<void, std::string> print_folders_command(AppState& state, std::string_view argument);

}  // namespace fotarium::app
