#include <filesystem>
#include <vector>

#include "app/state/app_state.h"
#include "app/state/saving.h"
#include "app/state/selection.h"
#include "app/ui/menus/file_menu_entries.h"
#include "platform/shell/opening.h"
#include "platform/shell/show_in_explorer.h"

namespace fotarium::app::ui {

void open_entry(AppState& state, const FileMenuTargets& targets) {
  if (targets.target_ids.size() == 1 && targets.clicked_file.kind == core::MediaKind::Image) {
    open_in_viewer(state, targets.clicked_id);
    return;
  }
  open_with_default_app_entry(targets);
}

void open_with_default_app_entry(const FileMenuTargets& targets) {
  for (const std::string& path : targets.target_paths) platform::shell::open_with_default_app(path);
}

void show_in_file_manager_entry(const FileMenuTargets& targets) {
  if (targets.target_paths.empty()) return;
  std::vector<std::filesystem::path> paths(targets.target_paths.begin(), targets.target_paths.end());
  platform::shell::show_in_explorer(paths);
}

void get_info_entry(AppState& state, const FileMenuTargets& targets) {
  if (!state.selection.contains(targets.clicked_id)) select_only(state, targets.clicked_id);
  if (state.settings.window.inspector_shown) return;
  state.settings.window.inspector_shown = true;
  mark_settings_dirty(state);
}

}  // namespace fotarium::app::ui
