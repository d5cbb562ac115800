// The virtual-folder editor's state and what lies behind its sheet: the one editor of the
// process in its slot, opening it for a new or an existing folder, the folder that saving
// would store, the checks the sheet shows, the number of files a smart rule selects, and
// saving. Everything here runs on the window's thread; the slot's lock is held only while
// the editor is copied in or out.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/catalogue/model.h"

namespace fotarium::app {

struct AppState;

namespace ui {

// The id of the open sheet while the editor is shown.
// The state's form of the sheet (app/state/sheet_ids.h): a custom sheet of id "virtual-folder".
inline constexpr std::string_view kVirtualFolderSheet = "virtual-folder";

struct FolderEditor {
  std::string name;
  std::string extensions;  // as typed; smart folders only
  std::string from;        // first modification day as typed; empty for no lower bound
  std::string until;       // last modification day as typed; empty for no upper bound
  std::optional<std::string> editing_id;  // none while creating
  std::optional<std::string> parent_id;   // none: top level
  std::optional<std::string> save_error;  // the last failed save's message
  bool smart = false;
  bool with_selection = false;  // a new manual folder takes the view's selected files
  std::optional<core::MediaKind> kind;
  friend bool operator==(const FolderEditor&, const FolderEditor&) = default;
};

// A copy of the editor in the slot; none when no editor is open.
std::optional<FolderEditor> folder_editor_copy();
// Puts `editor` in the slot (replacing what was there), or empties it.
void folder_editor_store(std::optional<FolderEditor> editor);
// Changes the editor in place under the slot's lock; false, with nothing called, when the
// slot is empty.
bool folder_editor_change(const std::function<void(FolderEditor&)>& change);

// A fresh editor for a new folder inside the virtual folder the view shows (top level
// otherwise), named "New Smart Folder" or "New Folder"; opens the sheet.
void virtual_folder_editor_open(AppState& state, bool smart, bool with_selection);
// The editor filled from the current project's folder with that id; opens the sheet.
// Nothing happens without a current project or such a folder.
void virtual_folder_editor_edit(AppState& state, std::string_view folder_id);

// The folder saving would store: the edited folder's id (a new one for a new folder), the
// trimmed name, the parent, the type, and for a smart folder the rule read from the typed
// texts (days written year-month-day when they read as days, else kept as typed). An
// edited folder keeps its rule's status and its excluded flag.
core::VirtualFolder folder_editor_build(const AppState& state, const FolderEditor& editor);
// "Name the folder to create it." or "A folder can’t be inside itself." for the built
// folder against the current project's folders; none when both checks pass.
std::optional<std::string> folder_editor_check(const AppState& state, const core::VirtualFolder& folder);
// Whether a smart editor's `from` or `until` holds text that is not a day.
bool folder_editor_day_invalid(std::string_view typed);
// "Dates like 2026-10-16 or 16.10.2026." for a smart editor with a typed day that is not
// one; none otherwise.
std::optional<std::string> folder_editor_day_message(const FolderEditor& editor);

// The current project's files that the rule selects, leaving out files inside the
// project's excluded disk folders; 0 without a current project.
std::uint64_t folder_rule_match_count(const AppState& state, const core::FolderRule& rule);
// "1 file matches", else the count with digit grouping and " files match".
std::string match_count_text(std::uint64_t count);

// Saves the editor in the slot into the current project (a new manual folder with the
// selection flag takes the selected files, any other new folder becomes the view); on
// success the slot empties and the sheet closes. The failure's message is kept as the
// editor's `save_error` and returned: "no folder sheet", "Open a project first.",
// "Project not found." or a check's message.
std::expected<void, std::string> folder_editor_save(AppState& state);

}  // namespace ui
}  // namespace fotarium::app
