#include "app/ui/menus/video_entries.h"

#include <memory>
#include <vector>

#include "app/editor/editor_add_videos.h"
#include "app/state/app_state.h"
#include "app/ui/menus/send_smaller_menu.h"
#include "app/ui/menus/video_tools_menu.h"
#include "app/ui/widgets/menus.h"

namespace fotarium::app::ui {

bool targets_have_video(AppState& state, std::span<const std::string> targets) {
  return !video_subset(state, targets).empty();
}

void add_selection_to_video_editor(AppState& state, const std::string& clicked_id) {
  if (!state.selection.contains(clicked_id)) select_only(state, clicked_id);
  std::vector<EditorAddItem> items;
  for (const core::MediaFile& file : selected_files_in_view(state)) {
    if (file.kind == core::MediaKind::Video) items.push_back({file.path, false});
  }
  open_project_edit(state);
  if (!items.empty()) editor_add_videos(state.video_editor, items);
}

void video_entries(AppState& state, Ui& menu, const std::string& clicked_id, std::span<const std::string> targets) {
  bool has_video = targets_have_video(state, targets);
  if (menu_item(menu, 27, "Add to Video Editor", "", false, has_video, false).clicked) {
    add_selection_to_video_editor(state, clicked_id);
  }
  if (has_video) {
    submenu_item(menu, no_icon, "Video Tools", true, video_tools_width,
                 [&](Ui& submenu) { video_tools_menu(state, targets, submenu); });
  }
  if (menu_item(menu, 23, "Make a Reel…", "", false, true, false).clicked) {
    state.sheet = sheet::MakeReel{std::make_shared<const ViewContext>(view_context(state))};
  }
  submenu_item(menu, no_icon, "Make Smaller to Send", true, send_smaller_context_width, [&](Ui& submenu) {
    send_smaller_context_menu(state.current_project, state.sheet, targets, submenu);
  });
}

}  // namespace fotarium::app::ui
