#include "app/ui/frame/app_panels.h"

#include "app/state/app_state.h"
#include "app/ui/folders/folder_editor.h"
#include "app/ui/folders/folder_sheet.h"
#include "app/ui/folders/folders_panel.h"
#include "app/ui/menus/top_bar.h"
#include "app/ui/sidebar/sidebar.h"
#include "app/ui/toolbar/toolbar_row.h"
#include "app/ui/toolbar/toolbar_sheets.h"

namespace fotarium::app::ui {

void AppSidebarHost::folders_panel(Ui& ui, AppState& state, std::vector<ManualFolderRow>& manual_rows) {
  ui::folders_panel(ui, state, manual_rows);
}

void AppPanels::sidebar(Ui& ui) { sidebar_panel(ui, state_, sidebar_host_); }

void AppPanels::top_bar_tools(Ui& row, MainMenuHost& menus, float search_width, bool compact) {
  ui::top_bar_tools(row, state_, menus, search_width, compact);
}

void AppPanels::toolbar_row(Ui& ui) { ui::toolbar_row(ui, state_); }

void AppPanels::sheets(kit::Context& ctx) {
  toolbar_sheet(ctx, state_);
  if (state_.open_sheet == kVirtualFolderSheet) virtual_folder_sheet(state_, ctx);
}

}  // namespace fotarium::app::ui
