// The "Folders" section of the library sidebar: the current project's virtual folders as
// an indented tree with their numbers of files, the menu that makes new folders, and each
// row's context menu. Manual folder rows are the targets of files dropped from outside.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/ui/sidebar/sidebar_drop_targets.h"
#include "app/ui/widgets/labels.h"

namespace fotarium::app {

struct AppState;

namespace ui {

// Draws the section for this frame (nothing without a current project) and appends one
// drop target per manual folder row, in drawing order.
void folders_panel(Ui& ui, AppState& state, std::vector<ManualFolderRow>& drop_targets);

// The rows of the header's menu: "New Folder…", "New Smart Folder…" and a note.
void folders_new_menu(Ui& ui, AppState& state);

}  // namespace ui
}  // namespace fotarium::app
