// The program's own panels for the root frame: the job results and tool requests of each
// frame, the window's keys and dropped files, the photo editor's host, the sidebar with its
// folders, the top bar's tools, the toolbar row, the grid and the list, and the sheets of the
// library screen, each
// drawn from the application state. Screens of features that do not exist yet keep the
// frame's defaults.
#pragma once

#include "app/ui/frame/app_viewer_host.h"
#include "app/ui/frame/frame_job_results.h"
#include "app/ui/frame/frame_shortcuts.h"
#include "app/ui/frame/photo_editor_host.h"
#include "app/ui/frame/root_frame.h"
#include "app/ui/frame/window_drops.h"
#include "app/ui/grid/grid_view.h"
#include "app/ui/inspector/inspector_host.h"
#include "app/ui/list/list_view.h"
#include "app/ui/menus/file_context_menu.h"
#include "app/ui/sidebar/sidebar_host.h"

namespace fotarium::app::ui {

// The sidebar with the folders panel in its Folders section.
class AppSidebarHost : public SidebarHost {
 public:
  void folders_panel(Ui& ui, AppState& state, std::vector<ManualFolderRow>& manual_rows) override;
};

// The grid with the program's file context menu.
class AppGridHost : public GridHost {
 public:
  explicit AppGridHost(FileContextMenu& menu) : menu_(menu) {}
  FileContextMenu* file_menu() override { return &menu_; }

 private:
  FileContextMenu& menu_;
};

// The inspector with the grid's blur hints and file menu, the shared Make Smaller to Send
// menu and the photo editor's opening.
class AppInspectorHost : public InspectorHost {
 public:
  AppInspectorHost(AppState& state, GridHost& grid, const FrameShortcutHooks& shortcuts)
      : state_(state), grid_(grid), shortcuts_(shortcuts) {}
  FileContextMenu* file_menu() override { return grid_.file_menu(); }
  bool blurry_hint(AppState& state, const core::MediaFile& file) override { return grid_.blurry_hint(state, file); }
  void send_smaller_menu(Ui& menu) override;
  void photo_editor_open(AppState& state, const std::string& file_id) override {
    if (shortcuts_.photo_editor_open) shortcuts_.photo_editor_open(state, file_id);
  }

 private:
  AppState& state_;
  GridHost& grid_;
  const FrameShortcutHooks& shortcuts_;
};

class AppPanels : public LibraryPanels {
 public:
  explicit AppPanels(AppState& state);

  void frame_job_results(kit::Context& ctx) override;
  bool photo_editor_open() override;
  void photo_editor_screen(kit::Context& ctx, const Rect& rect) override;
  void frame_shortcuts(kit::Context& ctx) override;
  void window_drops(kit::Context& ctx) override;
  void sidebar(Ui& ui) override;
  void top_bar_tools(Ui& row, MainMenuHost& menus, float search_width, bool compact) override;
  void toolbar_row(Ui& ui) override;
  void send_smaller_menu(Ui& submenu) override;
  void drop_overlay(kit::Context& ctx) override;
  void library_content(Ui& ui, LibraryContent content) override;
  void inspector(Ui& ui, float width) override;
  void viewer(kit::Context& ctx, const std::string& file_id, const Rect& rect, const std::vector<kit::KeyEvent>& keys,
              bool copy_requested) override;

 private:
  AppState& state_;
  AppSidebarHost sidebar_host_;
  FrameJobHooks job_hooks_;
  FrameShortcutHooks shortcut_hooks_;
  WindowDropHooks drop_hooks_;
  PhotoEditorHooks editor_hooks_;
  FileMenuServices file_menu_services_;
  FileMenuCommands file_menu_{state_, file_menu_services_};
  AppGridHost grid_host_{file_menu_};
  ListServices list_services_;
  AppInspectorHost inspector_host_{state_, grid_host_, shortcut_hooks_};
  AppViewerHost viewer_host_{shortcut_hooks_};
};

}  // namespace fotarium::app::ui
