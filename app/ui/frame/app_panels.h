// The program's own panels for the root frame: the sidebar, the top bar's tools, the
// toolbar row and the sheets of the library screen, each drawn from the application state.
#pragma once

#include "app/ui/frame/root_frame.h"
#include "app/ui/sidebar/sidebar_host.h"

namespace fotarium::app::ui {

// The sidebar with the folders panel in its Folders section.
class AppSidebarHost : public SidebarHost {
 public:
  void folders_panel(Ui& ui, AppState& state, std::vector<ManualFolderRow>& manual_rows) override;
};

class AppPanels : public LibraryPanels {
 public:
  explicit AppPanels(AppState& state) : state_(state) {}

  void sidebar(Ui& ui) override;
  void top_bar_tools(Ui& row, MainMenuHost& menus, float search_width, bool compact) override;
  void toolbar_row(Ui& ui) override;
  void sheets(kit::Context& ctx) override;

 private:
  AppState& state_;
  AppSidebarHost sidebar_host_;
};

}  // namespace fotarium::app::ui
