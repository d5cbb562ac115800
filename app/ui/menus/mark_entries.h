// The Mark and Favorites rows of the file context menu, with the Virtual Folders and
// Convert With submenus after them and the separator that ends the group.
#pragma once

#include <span>
#include <string>

#include "app/ui/widgets/labels.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

// Every target is a file of the current project with the flag set; the scan stops at the
// first target that is missing or lacks it.
bool all_targets_marked(AppState& state, std::span<const std::string> targets);
bool all_targets_favorite(AppState& state, std::span<const std::string> targets);

// "Mark"/"Unmark", "Add to Favorites"/"Remove from Favorites", "Virtual Folders" (with a
// current project), "Convert With" (with a video among the targets) and a separator.
void mark_and_folder_entries(AppState& state, Ui& menu, std::span<const std::string> targets);

// The "Convert With" submenu entry: nothing unless a target is a video of the current
// project.
void convert_with_submenu(AppState& state, Ui& menu, std::span<const std::string> targets);

// Its child menu: one row per switched-on conversion; a choice opens the "convert-videos"
// sheet with the conversion's id followed by the videos among the targets.
void convert_with_menu(AppState& state, Ui& submenu, std::span<const std::string> targets);

}  // namespace fotarium::app::ui
