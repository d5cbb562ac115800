#include "app/ui/menus/mark_entries.h"

#include <algorithm>
#include <vector>

#include "app/state/app_state.h"
#include "app/state/conversion_offers.h"
#include "app/state/library_edits.h"
#include "app/state/view_cache.h"
#include "app/ui/folders/folder_menus.h"
#include "app/ui/menus/video_tools_menu.h"
#include "app/ui/widgets/menus.h"

namespace fotarium::app::ui {

namespace {

template <class Flag>
bool all_targets(AppState& state, std::span<const std::string> targets, Flag flag) {
  return std::ranges::all_of(targets, [&](const std::string& id) {
    const core::MediaFile* file = current_project_file(state, id);
    return file && flag(*file);
  });
}

std::vector<std::string> ids_of(std::span<const std::string> targets) { return {targets.begin(), targets.end()}; }

}  // namespace

bool all_targets_marked(AppState& state, std::span<const std::string> targets) {
  return all_targets(state, targets, [](const core::MediaFile& file) { return file.marked; });
}

bool all_targets_favorite(AppState& state, std::span<const std::string> targets) {
  return all_targets(state, targets, [](const core::MediaFile& file) { return file.favorite; });
}

void convert_with_menu(AppState& state, Ui& submenu, std::span<const std::string> targets) {
  for (const core::Profile& profile : offered_conversions(conversion_offers())) {
    if (!menu_item(submenu, no_icon, profile.name, "", false, true, false).clicked) continue;
    std::vector<std::string> args{profile.id};
    std::vector<std::string> videos = video_subset(state, targets);
    args.insert(args.end(), videos.begin(), videos.end());
    state.sheet = named_sheet(convert_videos_sheet_id, std::move(args));
  }
}

void convert_with_submenu(AppState& state, Ui& menu, std::span<const std::string> targets) {
  if (video_subset(state, targets).empty()) return;
  submenu_item(menu, no_icon, "Convert With", true, 200,
               [&](Ui& submenu) { convert_with_menu(state, submenu, targets); });
}

void mark_and_folder_entries(AppState& state, Ui& menu, std::span<const std::string> targets) {
  bool marked = all_targets_marked(state, targets);
  if (menu_item(menu, 35, marked ? "Unmark" : "Mark", "M", false, true, false).clicked) {
    // Asked again: an earlier row of this frame may have changed the marks.
    set_mark(state, ids_of(targets), !all_targets_marked(state, targets));
  }
  bool favorite = all_targets_favorite(state, targets);
  if (menu_item(menu, favorite ? 7 : 8, favorite ? "Remove from Favorites" : "Add to Favorites", "", false, true, false)
          .clicked) {
    toggle_favorite(state, ids_of(targets));
  }
  virtual_folders_submenu(state, menu, targets);
  convert_with_submenu(state, menu, targets);
  menu_separator(menu);
}

}  // namespace fotarium::app::ui
