#include "app/ui/folders/folder_menus.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "app/state/app_state.h"
#include "app/state/library_edits.h"
#include "app/ui/folders/folder_editor.h"
#include "app/ui/widgets/fields.h"
#include "app/ui/widgets/menus.h"
#include "core/text/unicode.h"

namespace fotarium::app::ui {

namespace {

struct SubmenuFolder {
  std::string id;
  std::string name;
  std::uint64_t members = 0;  // selected files it holds
};

std::string label_with_some(std::string_view name, bool some) {
  std::string label = core::decode_utf8_lossy(name);
  if (some) label += " (some)";
  return label;
}

void virtual_folders_submenu_items(AppState& state, Ui& ui, const std::vector<SubmenuFolder>& folders,
                                   std::span<const std::string> selected) {
  std::uint64_t count = selected.size();
  for (const SubmenuFolder& folder : folders) {
    bool all = count > 0 && folder.members == count;
    bool some = folder.members > 0 && !all;
    if (menu_item(ui, no_icon, label_with_some(folder.name, some), "", all, true, true).clicked) {
      folder_add_or_remove_files(state, folder.id, std::vector<std::string>(selected.begin(), selected.end()), !all);
    }
  }
  if (!folders.empty()) menu_separator(ui);
  if (menu_item(ui, 18, "New Folder with Selection…", "", false, count > 0, false).clicked) {
    virtual_folder_editor_open(state, false, true);
  }
}

}  // namespace

void folder_row_menu(Ui& ui, AppState& state, std::string_view folder_id, bool excluded) {
  kit::Context& ctx = ui.ctx();
  std::string id(folder_id);
  if (menu_item(ui, 57, "Edit…", "", false, true, false).clicked) virtual_folder_editor_edit(state, id);
  if (menu_item(ui, 1, "New Folder Inside…", "", false, true, false).clicked) {
    set_collection(state, Collection{Collection::Kind::folder, id});
    virtual_folder_editor_open(state, false, false);
  }
  Response exclude = excluded ? menu_item(ui, 18, "Include in Project", "", false, true, false)
                              : menu_item(ui, 10, "Exclude from Project", "", false, true, false);
  ctx.tooltip(exclude, excluded ? "Its files show in the project again"
                                : "Its files leave the project-wide views; the folder still shows them");
  if (exclude.clicked) set_virtual_folder_excluded(state, id, !excluded);
  menu_separator(ui);
  Response remove = menu_item(ui, 25, "Delete Folder", "", false, true, false);
  ctx.tooltip(remove, "The files stay on disk; Undo brings the folder back");
  if (remove.clicked) delete_folder(state, id);
}

void virtual_folder_membership(AppState& state, Ui& ui, std::span<const std::string> selected,
                               const FolderMembershipList& membership) {
  const ThemeColors& c = theme_colors(ui);
  if (membership.folders.empty()) return;
  section_caption(ui, "Virtual Folders");
  for (const FolderMembership& entry : membership.folders) {
    bool all = entry.members == membership.found;
    bool some = entry.members > 0 && !all;
    bool smart = entry.folder.type == core::FolderType::Smart;
    ui.child(kit::Direction::top_down, Vec2(0, 0), [&](Ui& row) {
      row.disabled_scope(smart, [&](Ui& inner) {
        bool ticked = all;
        Response r = toggle_row(inner, c, ticked, label_with_some(entry.folder.name, some));
        inner.ctx().tooltip(r, smart ? "Membership is decided by this folder’s rules"
                                     : (all ? "Remove from folder" : "Add to folder"));
        if (!smart && r.clicked) {
          folder_add_or_remove_files(state, entry.folder.id, std::vector<std::string>(selected.begin(), selected.end()),
                                     !all);
        }
      });
    });
  }
}

void virtual_folders_submenu(AppState& state, Ui& ui, std::span<const std::string> selected) {
  const core::MediaProject* project = current_project(state);
  if (!project) return;
  std::unordered_set<std::string_view> wanted(selected.begin(), selected.end());
  std::vector<SubmenuFolder> folders;
  for (const core::VirtualFolder& folder : project->folders) {
    if (folder.type != core::FolderType::Manual) continue;
    folders.push_back(SubmenuFolder{folder.id, folder.name, 0});
  }
  for (const core::MediaFile& file : project->files) {
    if (!wanted.contains(file.id)) continue;
    for (SubmenuFolder& folder : folders) {
      if (std::ranges::find(file.folder_ids, folder.id) != file.folder_ids.end()) ++folder.members;
    }
  }
  submenu_item(ui, no_icon, "Virtual Folders", true, 220,
               [&](Ui& menu) { virtual_folders_submenu_items(state, menu, folders, selected); });
}

}  // namespace fotarium::app::ui
