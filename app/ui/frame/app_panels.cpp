#include "app/ui/frame/app_panels.h"

#include "app/state/app_state.h"
#include "app/ui/folders/folder_drops.h"
#include "app/ui/folders/folder_editor.h"
#include "app/ui/folders/folder_sheet.h"
#include "app/ui/folders/folders_panel.h"
#include "app/ui/inspector/inspector_panel.h"
#include "app/ui/menus/send_smaller_menu.h"
#include "app/ui/menus/top_bar.h"
#include "app/ui/preview/copy_area.h"
#include "app/ui/preview/viewer_frame.h"
#include "app/ui/sidebar/sidebar.h"
#include "app/ui/sidebar/sidebar_menus.h"
#include "app/ui/toolbar/toolbar_row.h"

namespace fotarium::app::ui {

void AppSidebarHost::folders_panel(Ui& ui, AppState& state, std::vector<ManualFolderRow>& manual_rows) {
  ui::folders_panel(ui, state, manual_rows);
}

AppPanels::AppPanels(AppState& state) : state_(state) {
  job_hooks_.resolve_pending_folder_drops = [](AppState& s) { resolve_pending_folder_drops(s); };
  shortcut_hooks_.add_project_from_picker = [](AppState& s) { add_project_from_picker(s); };
  shortcut_hooks_.new_virtual_folder = [](AppState& s) { virtual_folder_editor_open(s, false, true); };
  drop_hooks_.drop_files_on_folder = [](AppState& s, const std::string& folder_id,
                                        const std::vector<std::string>& paths) {
    std::vector<std::optional<std::filesystem::path>> items(paths.begin(), paths.end());
    drop_files_on_folder(s, folder_id, items);
  };
  list_services_.drag_out = [this](AppState& s, const std::string& file_id) {
    drag_view_files_out(s, file_id, grid_host_);
  };
  list_services_.menu = &file_menu_;
  file_menu_services_.photo_editor_open = [this](AppState& s, kit::Context&, const std::string& file_id) {
    if (shortcut_hooks_.photo_editor_open) shortcut_hooks_.photo_editor_open(s, file_id);
  };
  file_menu_services_.cinematic_possible = [this](AppState& s, const std::string& file_id) {
    if (!job_hooks_.cinematic_sheet_for_file) return false;
    return job_hooks_.cinematic_sheet_for_file(s, file_id) != nullptr;
  };
}

void AppInspectorHost::send_smaller_menu(Ui& menu) { ui::send_smaller_menu(state_, menu); }

void AppPanels::send_smaller_menu(Ui& submenu) { ui::send_smaller_menu(state_, submenu); }

void AppPanels::frame_job_results(kit::Context& ctx) {
  ui::frame_job_results(state_, ctx, job_hooks_);
  // A viewer that something else closed lets its player and selection go.
  viewer_closed_upkeep(ctx, state_, viewer_host_);
  copy_area_poll_all(state_);
}

bool AppPanels::photo_editor_open() { return photo_editor_is_open(); }

void AppPanels::photo_editor_screen(kit::Context& ctx, const Rect&) { photo_editor_frame(state_, ctx, editor_hooks_); }

void AppPanels::frame_shortcuts(kit::Context& ctx) { ui::frame_shortcuts(state_, ctx, shortcut_hooks_); }

void AppPanels::window_drops(kit::Context& ctx) { handle_window_drops(state_, ctx, drop_hooks_); }

void AppPanels::sidebar(Ui& ui) { sidebar_panel(ui, state_, sidebar_host_); }

void AppPanels::top_bar_tools(Ui& row, MainMenuHost& menus, float search_width, bool compact) {
  ui::top_bar_tools(row, state_, menus, search_width, compact);
}

void AppPanels::toolbar_row(Ui& ui) { ui::toolbar_row(ui, state_); }

void AppPanels::drop_overlay(kit::Context& ctx) { ui::drop_overlay(state_, ctx, drop_hooks_); }

// The grid draws the view's own empty states, so an empty view shows through it too. The
// culling stage comes with its own screen.
void AppPanels::library_content(Ui& ui, LibraryContent content) {
  switch (content) {
    case LibraryContent::grid:
    case LibraryContent::empty_state:
      grid_view(ui, state_, grid_host_);
      break;
    case LibraryContent::list:
      list_view(ui, state_, list_services_);
      break;
    case LibraryContent::cull_stage:
      break;
  }
}

void AppPanels::viewer(kit::Context& ctx, const std::string& file_id, const Rect& rect,
                       const std::vector<kit::KeyEvent>& keys, bool copy_requested) {
  viewer_frame(ctx, state_, viewer_host_, file_id, rect, keys, copy_requested);
}

void AppPanels::inspector(Ui& ui, float width) { library_inspector_panel(ui, state_, width, inspector_host_); }

}  // namespace fotarium::app::ui
