// The current project's folders on disk in the sidebar's "On Disk" section: one row per
// folder of the tree, the project's own folder first, with a chevron on folders that hold
// others. A click shows the folder, a click on the chevron folds or unfolds it (kept in the
// settings' collapsed folders, paths compared exactly), a secondary click opens its menu.
// A sealed locked folder shows a lock and none of the folders inside it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/sidebar/sidebar_host.h"
#include "core/catalogue/folder_tree.h"

namespace fotarium::app::ui {

// The rows of the current project's folder tree (empty without a project), worked out again
// only after its files, folders or exclusions or its collapsed folders changed.
std::shared_ptr<const std::vector<core::FolderRow>> current_disk_folder_rows(AppState& state, kit::Context& ctx);

// The folder's absolute path: the project's folder, "/" and the relative path (the project's
// folder itself for an empty one).
std::string disk_folder_absolute_path(std::string_view project_root, std::string_view relative_path);

// Folds the folder when it is unfolded, unfolds it otherwise, and marks the settings changed.
void toggle_collapsed_folder(AppState& state, std::string_view project_id, std::string_view relative_path);

// A row of the tree as the sidebar draws it, with its icon: the project's own folder (3),
// a sealed locked folder (54) or a folder (1).
struct DiskFolderRowShown {
  const core::FolderRow* row = nullptr;
  Icon icon = no_icon;
};

// The lock state of a folder given by its absolute path.
using FolderLockLookup = std::function<FolderLockState(const std::string& absolute_path)>;

// The rows to draw, in order: every row but those below a sealed locked folder, whose
// contents stay out of sight whether it is folded or not. Paths compare exactly.
std::vector<DiskFolderRowShown> disk_folder_rows_shown(const std::vector<core::FolderRow>& rows,
                                                       std::string_view project_root, const FolderLockLookup& lock);

// The "On Disk" tree of the current project: a click shows the folder, the chevron folds
// it, a secondary click opens its menu; each drawn row is appended to `targets`.
void disk_folder_tree(Ui& ui, AppState& state, SidebarHost& host, const ThemeColors& colors,
                      std::vector<SidebarDropTarget>& targets);

// The folder context menu while it is open: what it was opened on, below `anchor`.
struct DiskFolderMenuTarget {
  Rect anchor;
  std::string absolute_path;
  std::string relative_path;
  bool excluded = false;
};

}  // namespace fotarium::app::ui
