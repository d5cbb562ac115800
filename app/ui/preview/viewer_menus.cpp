#include "app/ui/preview/viewer_menus.h"

#include <algorithm>
#include <filesystem>

#include "app/state/app_state.h"
#include "app/state/selection.h"
#include "app/state/file_targets.h"
#include "app/state/saving.h"
#include "app/ui/preview/copy_area.h"
#include "app/ui/widgets/labels.h"
#include "app/ui/widgets/menus.h"
#include "platform/shell/opening.h"
#include "platform/shell/show_in_explorer.h"

namespace fotarium::app::ui {

namespace {

using Action = ViewerMenuAction;

// Wide enough for the widest label and its shortcut.
void reserve_width(kit::Ui& menu, float min_width) {
  kit::Layout& layout = menu.layout();
  layout.spacing(kit::Vec2(layout.spacing().x, 0));
  kit::Vec2 top = layout.cursor();
  layout.include(kit::Rect(top, kit::Vec2(top.x + min_width, top.y)));
}

}  // namespace

std::vector<ViewerMenuRow> viewer_menu_rows(core::MediaKind kind, bool panorama, bool auto_advance) {
  std::vector<ViewerMenuRow> rows;
  if (kind == core::MediaKind::Image) {
    rows.push_back({Action::copy_photo, 37, "Copy Photo", "Ctrl+C", false});
    if (!panorama) rows.push_back({Action::select_area, no_icon, "Select an Area to Copy", "", false});
  }
  rows.push_back({Action::open_default, 47, "Open with Default App", "", false});
  rows.push_back({Action::show_in_file_manager, 2, "Show in File Manager", "", false});
  rows.push_back({Action::toggle_auto_advance, no_icon, "Move On After Flagging or Rating", "", auto_advance});
  rows.push_back({Action::separator, no_icon, "", "", false});
  rows.push_back({Action::recycle, 25, "Move to Trash", "Delete", false});
  rows.push_back({Action::close_viewer, 10, "Close Viewer", "Esc", false});
  return rows;
}

void viewer_close(AppState& state, ViewerMenuHost& host) {
  host.stop_video(state);
  copy_area_end();
  close_viewer(state);
}

void open_send_sheet(AppState& state, const std::string& file_id, std::string_view key) {
  state.sheet = sheet::MakeSmaller{std::make_shared<const SendRequest>(
      SendRequest{state.current_project.value_or(std::string()), {file_id}, std::string(key)})};
}

void viewer_context_menu(kit::Ui& menu, float min_width, const core::MediaFile& file, AppState& state,
                         ViewerMenuHost& host) {
  reserve_width(menu, min_width);
  // The file is a copy: the actions below may change the library it came from.
  const bool panorama = file.panorama.value_or(false);
  std::optional<Action> chosen;
  for (const ViewerMenuRow& row : viewer_menu_rows(file.kind, panorama, state.settings.cull.auto_advance)) {
    if (row.action == Action::separator) {
      menu_separator(menu);
      continue;
    }
    bool check_column = row.action == Action::toggle_auto_advance;
    if (menu_item(menu, row.icon, row.label, row.shortcut, row.checked, true, check_column).clicked && !chosen) {
      chosen = row.action;
    }
  }
  if (!chosen) return;
  menu.ctx().close_current_popup();
  switch (*chosen) {
    case Action::copy_photo:
      host.copy_photo(state, file);
      break;
    case Action::select_area:
      copy_area_select();
      break;
    case Action::open_default:
      platform::shell::open_with_default_app(std::filesystem::path(file.path));
      break;
    case Action::show_in_file_manager: {
      const std::filesystem::path paths[] = {std::filesystem::path(file.path)};
      platform::shell::show_in_explorer(paths);
      break;
    }
    case Action::toggle_auto_advance:
      state.settings.cull.auto_advance = !state.settings.cull.auto_advance;
      mark_settings_dirty(state);
      break;
    case Action::recycle:
      host.recycle_current(state);
      break;
    case Action::close_viewer:
      viewer_close(state, host);
      break;
    case Action::separator:
      break;
  }
}

void send_size_menu(kit::Ui& menu, float min_width, AppState& state, const std::string& file_id,
                    ViewerMenuHost& host) {
  reserve_width(menu, min_width);
  std::optional<std::string_view> chosen;
  for (const SendTarget& target : send_targets) {
    if (menu_item(menu, no_icon, target.label, "", false, true, false).clicked && !chosen) chosen = target.id;
  }
  if (!chosen) return;
  menu.ctx().close_current_popup();
  viewer_close(state, host);
  open_send_sheet(state, file_id, *chosen);
}

}  // namespace fotarium::app::ui
