#include "app/ui/menus/virtual_folders_menu.h"

#include <algorithm>
#include <unordered_set>

#include "app/state/app_state.h"
#include "app/state/library_edits.h"
#include "app/state/view_cache.h"
#include "app/ui/folders/folder_editor.h"
#include "app/ui/widgets/menus.h"
#include "core/text/unicode.h"

namespace fotarium::app::ui {

FolderRowLook folder_row_look(std::string_view name, std::uint64_t count, std::uint64_t targets) {
  // Folder names come from the library file; the menu shows them as text.
  FolderRowLook look{core::decode_utf8_lossy(name), targets > 0 && count == targets};
  if (count > 0 && count < targets) look.label += " (some)";
  return look;
}

FolderTargets folder_target_counts(AppState& state, std::span<const std::string> targets) {
  FolderTargets result;
  const core::MediaProject* project = current_project(state);
  if (!project) return result;
  for (const core::VirtualFolder& folder : project->folders) {
    if (folder.type != core::FolderType::Manual) continue;
    result.folders.push_back(folder);
    result.counts.push_back(FolderTargetCount{folder.id, 0});
  }
  for (const std::string& id : targets) {
    const core::MediaFile* file = current_project_file(state, id);
    if (!file) continue;
    for (FolderTargetCount& count : result.counts) {
      if (std::ranges::find(file->folder_ids, count.folder_id) != file->folder_ids.end()) ++count.count;
    }
  }
  return result;
}

void virtual_folders_menu_body(AppState& state, Ui& submenu, const std::vector<core::VirtualFolder>& folders,
                               const std::vector<FolderTargetCount>& counts, std::span<const std::string> targets) {
  const std::uint64_t n = targets.size();
  const std::size_t rows = std::min(folders.size(), counts.size());
  for (std::size_t i = 0; i < rows; ++i) {
    FolderRowLook look = folder_row_look(folders[i].name, counts[i].count, n);
    if (menu_item(submenu, no_icon, look.label, "", look.checked, true, true).clicked) {
      folder_add_or_remove_files(state, folders[i].id, std::vector<std::string>(targets.begin(), targets.end()),
                                 counts[i].count != n);
    }
  }
  if (!folders.empty()) menu_separator(submenu);
  if (menu_item(submenu, 18, "New Folder with Selection…", "", false, n > 0, false).clicked) {
    virtual_folder_editor_open(state, false, true);
  }
}

}  // namespace fotarium::app::ui
