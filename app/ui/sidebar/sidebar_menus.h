// The menus the sidebar opens on a project or a folder, and adding a folder as a project
// through the folder picker. Each menu is laid out from rows worked out anew every frame
// from what the opener hands in; activating a row performs its action and closes the menu.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/sidebar/sidebar_host.h"

namespace fotarium::app::ui {

enum class SidebarMenuAction : std::uint8_t {
  none,
  show_in_file_manager,
  rescan,
  remove_project,
  include_subfolders,
  include_folder,  // the row's argument: the folder relative to the project
  exclude_folder,
  lock_with_password,
  lock_now,
  unlock,
};

struct SidebarMenuRow {
  enum class Kind : std::uint8_t { item, separator, heading };
  Kind kind = Kind::item;
  std::string label;
  Icon icon = no_icon;
  bool check_column = false;
  bool checked = false;
  std::string_view tooltip;
  SidebarMenuAction action = SidebarMenuAction::none;
  std::string argument;
  friend bool operator==(const SidebarMenuRow&, const SidebarMenuRow&) = default;
};

inline constexpr float on_disk_menu_width = 250;
inline constexpr std::string_view add_project_picker_title = "Add a Folder as a Project";

std::vector<SidebarMenuRow> project_menu_rows();
// "Include Subfolders" checked as handed in; one "Include …" row per excluded folder.
std::vector<SidebarMenuRow> on_disk_menu_rows(bool include_subfolders, const std::vector<std::string>& excluded);
// The project's own folder has an empty relative path and offers only "Show in File
// Manager".
std::vector<SidebarMenuRow> disk_folder_menu_rows(std::string_view relative_path, bool excluded, FolderLockState lock);

// Draws the rows; returns the one activated, if any (it has closed the menu).
std::optional<SidebarMenuRow> sidebar_menu(Ui& menu, const std::vector<SidebarMenuRow>& rows);

// The menu bodies. The project menu works on the id copied when its row was drawn: a
// project that has left the library meanwhile is neither shown nor scanned, and
// "Remove Project…" still opens its sheet for that id.
void project_context_menu(Ui& menu, AppState& state, SidebarHost& host, const std::string& project_id);
void on_disk_options_menu(Ui& menu, float min_width, bool include_subfolders, AppState& state,
                          const std::vector<std::string>& excluded);
void disk_folder_context_menu(Ui& menu, const std::string& absolute_path, const std::string& relative_path,
                              bool excluded, AppState& state, SidebarHost& host);

// Sets "thisFolderOnly" of the current project to the shown check state (so it flips).
void set_include_subfolders_from_menu(AppState& state, bool shown_checked);
// Opens `sheet`, replacing any open sheet, with what it acts on.
void open_sheet_for(AppState& state, std::string sheet, std::vector<std::string> targets);

using FolderPicker = std::function<std::optional<std::filesystem::path>(std::string_view title)>;
// Asks for a folder ("Add a Folder as a Project") and adds it as a project, or selects the
// project it already is; a refusal is the notice "Couldn’t add the project". A cancelled
// picker changes nothing. The path goes on as the bytes the picker gave.
void add_project_from_picker(AppState& state, const FolderPicker& pick);
// The same with the desktop's folder picker.
void add_project_from_picker(AppState& state);

}  // namespace fotarium::app::ui
