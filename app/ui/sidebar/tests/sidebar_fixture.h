// What the sidebar's tests share: a state of projects made in memory, a host that records
// what the sidebar asked of it, and clicks on the window-less toolkit.
#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/state/app_state.h"
#include "app/ui/sidebar/sidebar.h"
#include "app/ui/sidebar/sidebar_menus.h"
#include "app/ui/tests/ui_harness.h"
#include "core/scan/scan.h"

namespace fotarium::app::ui::testing {

// Adds a project of files at the given relative paths; the first project added is current.
inline core::MediaProject& add_memory_project(AppState& state, std::string id, std::string name, std::string path,
                                              const std::vector<std::string>& files) {
  core::MediaProject project;
  project.id = std::move(id);
  project.name = std::move(name);
  project.path = std::move(path);
  for (std::size_t i = 0; i < files.size(); ++i) {
    project.files.push_back(core::make_media_file(project, files[i], 1000 + i, 1.6e12 + static_cast<double>(i)));
    // The folders of its files are folders on disk of the project.
    std::string folder = project.files.back().relative_path;
    std::size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
    while (!folder.empty()) {
      if (std::ranges::find(project.disk_folders, folder) == project.disk_folders.end()) {
        project.disk_folders.push_back(folder);
      }
      std::size_t up = folder.rfind('/');
      folder = up == std::string::npos ? std::string() : folder.substr(0, up);
    }
  }
  state.library.projects.push_back(std::move(project));
  ++state.library.revision;
  ++state.library.structure_revision;
  if (!state.current_project) state.current_project = state.library.projects.back().id;
  return state.library.projects.back();
}

class RecordingHost : public SidebarHost {
 public:
  std::vector<ManualFolderRow> folder_rows_to_draw;  // each drawn as a 44-pt row
  std::size_t smart_rows_to_draw = 0;                // rows drawn but not reported
  std::uint64_t originals = 0;
  std::vector<SidebarPhone> phones;
  std::optional<std::string> phone_shown;
  std::vector<std::string> phones_opened;
  bool is_signed_in = false;
  int service_sections = 0;
  std::optional<std::filesystem::path> picked;
  std::vector<std::string> picker_titles;
  std::vector<std::string> shown_in_file_manager;
  FolderLockState lock = FolderLockState::not_locked;     // of every folder not in `locks`
  std::map<std::string, FolderLockState> locks;             // by absolute path
  std::vector<std::string> locked_now;
  std::vector<Rect> drawn_folder_rows;

  void folders_panel(Ui& ui, AppState&, std::vector<ManualFolderRow>& manual_rows) override {
    for (std::size_t i = 0; i < smart_rows_to_draw; ++i) drawn_folder_rows.push_back(ui.allocate_exact(Vec2(ui.available_width(), 44)));
    for (const ManualFolderRow& row : folder_rows_to_draw) {
      Rect rect = ui.allocate_exact(Vec2(ui.available_width(), 44));
      drawn_folder_rows.push_back(rect);
      manual_rows.push_back(ManualFolderRow{rect, row.folder_id});
    }
  }
  std::uint64_t camera_originals_count(AppState&) override { return originals; }
  std::vector<SidebarPhone> connected_phones() override { return phones; }
  std::optional<std::string> open_phone() override { return phone_shown; }
  void open_phone_view(const std::string& id) override { phones_opened.push_back(id); }
  bool signed_in() override { return is_signed_in; }
  void service_section(Ui&, AppState&) override { ++service_sections; }
  std::optional<std::filesystem::path> pick_folder(std::string_view title) override {
    picker_titles.emplace_back(title);
    return picked;
  }
  void show_in_file_manager(const std::string& folder) override { shown_in_file_manager.push_back(folder); }
  FolderLockState folder_lock_state(const std::string& folder) override {
    auto found = locks.find(folder);
    return found == locks.end() ? lock : found->second;
  }
  void lock_folder_now(AppState&, const std::string& folder) override { locked_now.push_back(folder); }
};

// A window-less toolkit with the sidebar in a 260-pt column at the left.
class SidebarDriver {
 public:
  explicit SidebarDriver(bool dark = false) : h(dark) {}

  void frame(AppState& state, SidebarHost& host, std::vector<kit::KeyEvent> keys = {}) {
    h.frame([&](Ui& ui) {
      ui.child(kit::Direction::top_down, Vec2(260, height), [&](Ui& column) { sidebar_panel(column, state, host); });
    }, std::move(keys));
  }
  // Frames until the scroll area knows its content's height and popups have their size.
  void settle(AppState& state, SidebarHost& host) {
    for (int i = 0; i < 3; ++i) frame(state, host);
  }
  void click(AppState& state, SidebarHost& host, Vec2 at) {
    h.move_to(at);
    frame(state, host);
    h.press();
    frame(state, host);
    h.release();
    frame(state, host);
    frame(state, host);
  }
  void secondary_click(AppState& state, SidebarHost& host, Vec2 at) {
    h.move_to(at);
    frame(state, host);
    h.pointer.down[1] = h.pointer.went_down[1] = true;
    frame(state, host);
    h.pointer.went_down[1] = false;
    h.pointer.down[1] = false;
    h.pointer.went_up[1] = true;
    frame(state, host);
    h.pointer.went_up[1] = false;
    settle(state, host);
  }
  const std::vector<SidebarDropTarget>& targets() {
    const std::vector<SidebarDropTarget>* list = sidebar_drop_targets(h.ctx);
    static const std::vector<SidebarDropTarget> none;
    return list ? *list : none;
  }

  UiHarness h;
  float height = 760;
};

// The centre of the `index`th row of a menu opened at `at` (rows 34 pt, separators 9 pt,
// headings 26 pt, from the popup's margin on).
inline Vec2 menu_row_center(const kit::Context& ctx, Vec2 at, const std::vector<SidebarMenuRow>& rows,
                            std::size_t index) {
  float margin = ctx.style().menu_margin;
  float y = at.y + margin;
  auto height = [](const SidebarMenuRow& row) {
    return row.kind == SidebarMenuRow::Kind::item ? 34.0f : row.kind == SidebarMenuRow::Kind::separator ? 9.0f : 26.0f;
  };
  for (std::size_t i = 0; i < index; ++i) y += height(rows[i]);
  return Vec2(at.x + margin + 60, y + height(rows[index]) / 2);
}

}  // namespace fotarium::app::ui::testing
