#include "app/photo_editor/photo_edits.h"
#include "app/state/app_state.h"
#include "app/state/sheet.h"
#include "app/ui/menus/file_menu_entries.h"

namespace fotarium::app::ui {

// These replace whatever sheet is open; nothing on disk changes before the sheet is answered.

void rename_entry(AppState& state, const FileMenuTargets& targets) {
  if (targets.target_ids.size() != 1) return;
  state.sheet = sheet::Rename{targets.clicked_id};
}

void transfer_entry(AppState& state, const FileMenuTargets& targets, bool move) {
  state.sheet = sheet::Transfer{shared_ids(targets.target_ids), move};
}

void trash_entry(AppState& state, const FileMenuTargets& targets) {
  state.sheet = sheet::TrashFiles{shared_ids(targets.target_ids)};
}

void copy_edited_photo_entry(AppState& state, const FileMenuTargets& targets) {
  copy_edited_photo(state, targets.target_ids);
}

}  // namespace fotarium::app::ui
