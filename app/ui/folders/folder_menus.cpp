#include "app/ui/folders/folder_menus.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "app/state/app_state.h"
#include "app/state/library_edits.h"
#include "app/ui/folders/folder_editor.h"
#include "app/ui/menus/virtual_folders_menu.h"
#include "app/ui/widgets/fields.h"
#include "app/ui/widgets/menus.h"
#include "core/text/unicode.h"

namespace fotarium::app::ui {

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
    bool smart = entry.folder.type == core::FolderType::Smart;
    ui.child(kit::Direction::top_down, Vec2(0, 0), [&](Ui& row) {
      row.disabled_scope(smart, [&](Ui& inner) {
        bool ticked = all;
        std::string label = folder_row_look(entry.folder.name, entry.members, membership.found).label;
        Response r = toggle_row(inner, c, ticked, label);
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
  if (!current_project(state)) return;
  FolderTargets targets = folder_target_counts(state, selected);
  submenu_item(ui, no_icon, "Virtual Folders", true, 220, [&](Ui& menu) {
    virtual_folders_menu_body(state, menu, targets.folders, targets.counts, selected);
  });
}

}  // namespace fotarium::app::ui
