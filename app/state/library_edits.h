// The edits of the catalogue that the window makes: marks, favourites, ratings and flags
// (with the XMP sidecars of RAW files), photo edit recipes, virtual folders and their
// members, excluded disk folders, files the program wrote itself, and a new video edit of
// the current project. Each works on the current project and, when it changed something,
// records one undo step and marks the library for saving; a missing project or a
// refusal of the library changes nothing and is not reported unless said below. All run on
// the window's thread.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue/library.h"

namespace fotarium::app {

struct AppState;

// "Mark" or "Unmark" exactly these files (pair partners are not added); unmarked files
// carry no marked value.
void set_mark(AppState& state, const std::vector<std::string>& file_ids, bool mark);
// Unmarks when every file is marked, marks them all otherwise.
void toggle_mark(AppState& state, const std::vector<std::string>& file_ids);
// "Unmark All" of the current project.
void unmark_all(AppState& state);
// "Favorite" unless every file already is one (then "Unfavorite"); stacked RAW partners go
// along.
void toggle_favorite(AppState& state, const std::vector<std::string>& file_ids);
// Rating mode: `value` 0 clears, 1 to 5 rates, and the rating every picture already has
// clears it. Flag mode: 0 pick, 1 reject, 2 none; flags never toggle. Only pictures are
// rated and flagged; stacked RAW partners go along, and their sidecars follow.
void set_rating_or_flag(AppState& state, const std::vector<std::string>& file_ids, bool rating, std::uint8_t value);
// The undo label of a final rating (0 to 5) or flag (0 to 2).
std::string rating_or_flag_label(bool rating, std::uint8_t value);
// Writes the marks into the RAW files' sidecars when sidecars are switched on, after
// telling the folder watcher that these writes are the program's own; each failure is the
// notice "XMP sidecar not saved".
void write_xmp_sidecars(AppState& state, const std::vector<core::SidecarRequest>& writes);
// Sets each listed file's edit recipe (none removes it), recorded under `label`.
void apply_file_edits(AppState& state, core::RecipeChanges edits, std::string label);
// "Add to Folder" or "Remove from Folder"; stacked RAW partners go along.
void folder_add_or_remove_files(AppState& state, std::string_view folder_id, const std::vector<std::string>& file_ids,
                                bool add);
// Creates the folder, or saves the folder with its id again. A new manual folder takes the
// selected files when `add_selection` is set and files are selected; any other new folder
// becomes the view. The error is the sentence for the user.
std::expected<void, std::string> save_folder(AppState& state, core::VirtualFolder spec, bool add_selection);
// "Delete Folder": the folder and its sub-folders with their memberships. A view of one of
// them becomes the whole project.
void delete_folder(AppState& state, std::string_view folder_id);
void set_virtual_folder_excluded(AppState& state, std::string_view folder_id, bool excluded);
// Excludes (or takes back) a disk folder given relative to the project and scans the
// project again; a refusal is the notice "The folder couldn’t be changed".
void set_folder_excluded(AppState& state, std::string_view relative_path, bool exclude);
// Catalogues a file the program just wrote in every project that holds it.
void library_add_new_file(AppState& state, const std::filesystem::path& path);
// Scans again every project that holds one of the paths (folders compared exactly, by
// whole components), after forgetting their cached details.
void refresh_projects_for_paths(AppState& state, const std::vector<std::string>& paths);
// Opens a new video edit of the current project ("Untitled project" without one).
void new_edit_from_project(AppState& state);

}  // namespace fotarium::app
