// Acting on virtual folders outside the tree: a folder row's context menu, the "Virtual
// Folders" section of the inspector and information panel for the selected files, and the
// "Virtual Folders" submenu of the file context menu.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "app/ui/folders/folder_counts.h"
#include "app/ui/widgets/labels.h"

namespace fotarium::app {

struct AppState;

namespace ui {

// "Edit…", "New Folder Inside…", "Exclude from Project" or "Include in Project", and
// "Delete Folder", for the folder with that id as the panel drew it this frame.
void folder_row_menu(Ui& ui, AppState& state, std::string_view folder_id, bool excluded);

// One check row per folder of `membership` (from `folder_membership_counts`): ticked when
// every found file is in it, " (some)" after the name when only part of them is; a click
// on a manual folder's row adds the rest of the selection, or removes it all when the
// folder held all of it. Smart folders' rows are disabled. Nothing when the list is empty.
void virtual_folder_membership(AppState& state, Ui& ui, std::span<const std::string> selected,
                               const FolderMembershipList& membership);

// The "Virtual Folders" submenu of the current project's manual folders for the selected
// files, ending with "New Folder with Selection…". Nothing without a current project.
void virtual_folders_submenu(AppState& state, Ui& ui, std::span<const std::string> selected);

}  // namespace ui
}  // namespace fotarium::app
