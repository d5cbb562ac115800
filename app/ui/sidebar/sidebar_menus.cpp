#include "app/ui/sidebar/sidebar_menus.h"

#include <algorithm>
#include <utility>

#include "app/state/app_state.h"
#include "app/state/library_edits.h"
#include "app/state/projects.h"
#include "app/state/saving.h"
#include "app/ui/widgets/menus.h"
#include "platform/desktop/file_pickers.h"
#include "core/catalogue/library.h"

namespace fotarium::app::ui {

namespace {

using Row = SidebarMenuRow;
using Action = SidebarMenuAction;

constexpr std::string_view kShowInFileManager = "Show in File Manager";

Row item(std::string label, Icon icon, Action action, std::string_view tooltip = {}, std::string argument = {}) {
  Row row;
  row.label = std::move(label);
  row.icon = icon;
  row.action = action;
  row.tooltip = tooltip;
  row.argument = std::move(argument);
  return row;
}

Row separator() { return Row{Row::Kind::separator, {}, no_icon, false, false, {}, Action::none, {}}; }

Row heading(std::string text) { return Row{Row::Kind::heading, std::move(text), no_icon, false, false, {}, Action::none, {}}; }

}  // namespace

std::vector<SidebarMenuRow> project_menu_rows() {
  return {item(std::string(kShowInFileManager), 2, Action::show_in_file_manager), item("Rescan", 45, Action::rescan),
          separator(), item("Remove Project…", 10, Action::remove_project)};
}

std::vector<SidebarMenuRow> on_disk_menu_rows(bool include_subfolders, const std::vector<std::string>& excluded) {
  std::vector<Row> rows;
  Row subfolders = item("Include Subfolders", no_icon, Action::include_subfolders);
  subfolders.check_column = true;
  subfolders.checked = include_subfolders;
  rows.push_back(std::move(subfolders));
  if (!excluded.empty()) {
    rows.push_back(separator());
    rows.push_back(heading("Excluded Folders"));
    for (const std::string& folder : excluded) {
      rows.push_back(item("Include " + folder, 18, Action::include_folder, "Show this folder's files again", folder));
    }
  }
  rows.push_back(separator());
  rows.push_back(item("Rescan Folder", 45, Action::rescan));
  return rows;
}

std::vector<SidebarMenuRow> disk_folder_menu_rows(std::string_view relative_path, bool excluded, FolderLockState lock) {
  std::vector<Row> rows;
  rows.push_back(item(std::string(kShowInFileManager), 2, Action::show_in_file_manager));
  if (relative_path.empty()) return rows;
  std::string folder(relative_path);
  bool locked_folder = lock != FolderLockState::not_locked;
  rows.push_back(separator());
  if (!locked_folder && !excluded) {
    rows.push_back(item("Exclude Folder", 10, Action::exclude_folder,
                        "Hide its files from the project; they stay on disk", folder));
  }
  if (!locked_folder && excluded) {
    rows.push_back(item("Include Folder", 18, Action::include_folder, "Show its files in the project again", folder));
  }
  rows.push_back(separator());
  if (!locked_folder) rows.push_back(item("Lock with Password…", 54, Action::lock_with_password));
  if (lock == FolderLockState::open) rows.push_back(item("Lock Now", 54, Action::lock_now));
  if (lock == FolderLockState::locked) rows.push_back(item("Unlock…", 55, Action::unlock));
  return rows;
}

std::optional<SidebarMenuRow> sidebar_menu(Ui& menu, const std::vector<SidebarMenuRow>& rows) {
  kit::Layout& layout = menu.layout();
  layout.spacing(Vec2(layout.spacing().x, 0));
  // Wide enough for every label in full ("Show in File Manager" is longer than the rows'
  // least width allows for).
  float widest = 180;
  for (const Row& row : rows) {
    if (row.kind != Row::Kind::item) continue;
    float needed = menu_item_label_offset(row.check_column, row.icon != no_icon) +
                   label_width(menu, kit::FontFamily::text, 14, row.label) + 12;
    widest = std::max(widest, needed);
  }
  Vec2 top = layout.cursor();
  layout.include(Rect(top, Vec2(top.x + widest, top.y)));
  std::optional<Row> chosen;
  for (const Row& row : rows) {
    switch (row.kind) {
      case Row::Kind::separator:
        menu_separator(menu);
        break;
      case Row::Kind::heading:
        menu_heading(menu, row.label);
        break;
      case Row::Kind::item: {
        Response r = menu_item(menu, row.icon, row.label, {}, row.checked, true, row.check_column);
        if (!row.tooltip.empty()) menu.ctx().tooltip(r, row.tooltip);
        if (r.clicked && !chosen) chosen = row;
        break;
      }
    }
  }
  return chosen;
}

void open_sheet_for(AppState& state, std::string sheet, std::vector<std::string> targets) {
  if (sheet == "remove-project" && targets.size() == 1) {
    state.sheet = sheet::RemoveProject{std::move(targets.front())};
    return;
  }
  state.sheet = named_sheet(std::move(sheet), std::move(targets));
}

void project_context_menu(Ui& menu, AppState& state, SidebarHost& host, const std::string& project_id) {
  std::optional<Row> chosen = sidebar_menu(menu, project_menu_rows());
  if (!chosen) return;
  const core::MediaProject* project = core::find_project(state.library, project_id);
  switch (chosen->action) {
    case Action::show_in_file_manager:
      if (project) host.show_in_file_manager(project->path);
      break;
    case Action::rescan:
      request_scan(state, project_id);
      break;
    case Action::remove_project:
      open_sheet_for(state, "remove-project", {project_id});
      break;
    default:
      break;
  }
}

void set_include_subfolders_from_menu(AppState& state, bool shown_checked) {
  if (!state.current_project) return;
  core::ProjectFiltersMap& filters = state.settings.library.filters;
  auto found = filters.find(*state.current_project);
  core::ProjectFilters record = found == filters.end() ? core::ProjectFilters{} : found->second;
  record.this_folder_only = shown_checked;
  core::set_project_filters(filters, *state.current_project, std::move(record));
  // The view lists the subfolders' files or not: it is built again.
  ++state.view_revision;
  mark_settings_dirty(state);
}

void on_disk_options_menu(Ui& menu, float min_width, bool include_subfolders, AppState& state,
                          const std::vector<std::string>& excluded) {
  kit::Layout& layout = menu.layout();
  Vec2 top = layout.cursor();
  layout.include(Rect(top, Vec2(top.x + min_width - 2 * menu.style().menu_margin, top.y)));
  std::optional<Row> chosen = sidebar_menu(menu, on_disk_menu_rows(include_subfolders, excluded));
  if (!chosen) return;
  switch (chosen->action) {
    case Action::include_subfolders:
      set_include_subfolders_from_menu(state, include_subfolders);
      break;
    case Action::include_folder:
      set_folder_excluded(state, chosen->argument, false);
      break;
    case Action::rescan:
      if (state.current_project) request_scan(state, *state.current_project);
      break;
    default:
      break;
  }
}

void disk_folder_context_menu(Ui& menu, const std::string& absolute_path, const std::string& relative_path,
                              bool excluded, AppState& state, SidebarHost& host) {
  FolderLockState lock =
      relative_path.empty() ? FolderLockState::not_locked : host.folder_lock_state(absolute_path);
  std::optional<Row> chosen = sidebar_menu(menu, disk_folder_menu_rows(relative_path, excluded, lock));
  if (!chosen) return;
  switch (chosen->action) {
    case Action::show_in_file_manager:
      host.show_in_file_manager(absolute_path);
      break;
    case Action::exclude_folder:
      set_folder_excluded(state, relative_path, true);
      break;
    case Action::include_folder:
      set_folder_excluded(state, relative_path, false);
      break;
    case Action::lock_with_password:
      open_sheet_for(state, "vault-lock", {absolute_path});
      break;
    case Action::lock_now:
      host.lock_folder_now(state, absolute_path);
      break;
    case Action::unlock:
      open_sheet_for(state, "vault-unlock", {absolute_path});
      break;
    default:
      break;
  }
}

void add_project_from_picker(AppState& state, const FolderPicker& pick) {
  std::optional<std::filesystem::path> chosen = pick(add_project_picker_title);
  if (!chosen) return;
  // The folder's name is bytes: made into text with replacement characters it could name
  // no folder, or another one, so it goes on unchanged and the library judges it.
  auto added = add_project_folder(state, chosen->native());
  if (!added) notice_post(state.activities, notice_error("add-project", "Couldn’t add the project", added.error()));
}

void add_project_from_picker(AppState& state) {
  add_project_from_picker(state, [](std::string_view title) { return platform::desktop::pick_folder(title); });
}

}  // namespace fotarium::app::ui
