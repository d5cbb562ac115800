// The body of the file context menu's "Virtual Folders" submenu: one check row per manual
// folder of the current project, then "New Folder with Selection…".
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/widgets/labels.h"
#include "core/catalogue/model.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

// How many of the menu's targets a folder holds.
struct FolderTargetCount {
  std::string folder_id;
  std::uint64_t count = 0;
  friend bool operator==(const FolderTargetCount&, const FolderTargetCount&) = default;
};

// A folder row's label and check mark for `count` of `targets` targets in it.
struct FolderRowLook {
  std::string label;
  bool checked = false;
  friend bool operator==(const FolderRowLook&, const FolderRowLook&) = default;
};
FolderRowLook folder_row_look(std::string_view name, std::uint64_t count, std::uint64_t targets);

// The current project's manual folders in the project's order, and per folder the number of
// targets found in the project whose folder ids hold it.
struct FolderTargets {
  std::vector<core::VirtualFolder> folders;
  std::vector<FolderTargetCount> counts;
};
FolderTargets folder_target_counts(AppState& state, std::span<const std::string> targets);

// A click on folder i's row adds every target, or removes them all when the folder held all;
// "New Folder with Selection…" opens the folder editor for a new manual folder.
void virtual_folders_menu_body(AppState& state, Ui& submenu, const std::vector<core::VirtualFolder>& folders,
                               const std::vector<FolderTargetCount>& counts, std::span<const std::string> targets);

}  // namespace fotarium::app::ui
