// The library's sidebar: the projects, the current project's library entries, its folders
// panel and folders on disk, the connected phones and the online service's section, laid
// out again every frame from the application state. Choosing a row changes the state
// through its operations; the sidebar keeps nothing between frames except what the toolkit
// keeps under its ids (scroll position, open menus and what they were opened on).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/projects.h"
#include "app/state/selection.h"
#include "app/ui/sidebar/sidebar_host.h"

namespace fotarium::app::ui {

// One project row: the library's projects in library order.
struct SidebarProjectRow {
  std::string id;
  std::string name;
  std::string path;   // the project's folder as the library stores it
  std::string count;  // the file count with digit grouping; "…" while a first scan runs
  bool current = false;
  friend bool operator==(const SidebarProjectRow&, const SidebarProjectRow&) = default;
};
std::vector<SidebarProjectRow> sidebar_project_rows(const AppState& state);

// One row of the "Library" section.
struct LibraryEntryRow {
  Collection collection;
  std::string_view label;
  Icon icon = no_icon;
  std::uint64_t count = 0;
  bool selected = false;
  bool marked = false;  // drawn in the marked files' colour
  friend bool operator==(const LibraryEntryRow&, const LibraryEntryRow&) = default;
};
// "All Files" and "Favorites" always; "Marked" and "Camera Originals" when they count a
// file or are the current collection.
std::vector<LibraryEntryRow> library_entry_rows(const Collection& current, const ProjectSummary& summary,
                                                std::uint64_t camera_originals);

// Whether the online service's section shows: signed in, or "hideVelporasSignedOut" is not
// true.
bool service_section_shown(bool signed_in, const core::Settings& settings);

// The line under a phone's row: "Reading…" while its media is read and no summary has
// come, else the hint of its state (none for a ready phone).
std::optional<std::string> sidebar_phone_hint(const SidebarPhone& phone);
// "{n} new" when the summary counts new files; none otherwise.
std::optional<std::string> sidebar_phone_count(const SidebarPhone& phone);
Icon sidebar_phone_icon(const core::PhoneState& state);

// The content of the window's left panel: everything inside a vertical scroll area, and the
// drop targets of the frame recorded when it has been drawn.
void sidebar_panel(Ui& ui, AppState& state, SidebarHost& host);
// The sections, top to bottom, appending the frame's drop targets to `targets`.
void sidebar_contents(Ui& ui, AppState& state, SidebarHost& host, std::vector<SidebarDropTarget>& targets);
// A hint line under a phone's row, in the dim text colour.
void phone_hint_line(Ui& ui, std::string_view text, Color color);
// The sidebar's "Add Project…" (its header button and its row): closes the sidebar's open
// menus, then asks for the folder.
void sidebar_add_project(Ui& ui, AppState& state, SidebarHost& host);

// The ids under which the sidebar's menus stay open.
inline constexpr kit::Id sidebar_project_menu = kit::id_combine(0, std::string_view("sidebar-project-menu"));
inline constexpr kit::Id sidebar_on_disk_menu = kit::id_combine(0, std::string_view("sidebar-on-disk-menu"));
inline constexpr kit::Id sidebar_folder_menu = kit::id_combine(0, std::string_view("sidebar-folder-menu"));

}  // namespace fotarium::app::ui
