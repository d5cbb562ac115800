// Copying, moving and trashing the files the user chose in the window. The choice is a set
// of file ids of the current project; a picture stacked over its RAW file takes the RAW
// file along. The work itself is a job of the file-job queue; when it finishes, the poll
// brings the catalogue in line.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fotarium::app {

struct AppState;

// The paths of the chosen files with their stacked partners, in that order; ids without a
// record in the current project are left out.
std::vector<std::filesystem::path> chosen_file_paths(AppState& state, std::span<const std::string> ids);

// Copies (or moves) the chosen files into `destination` as one job.
void copy_or_move_selected(AppState& state, std::span<const std::string> ids, const std::filesystem::path& destination,
                           bool move);
// Moves the chosen files to the Trash as one job; nothing when none of them is catalogued.
void recycle_selected(AppState& state, std::span<const std::string> ids);

// How the window names a folder on disk: the innermost project holding it, then its
// folders below the project joined by " › " ("Trips › 2024 › Rome"); the project's name
// alone for its own folder; the folder's own name outside every project.
std::string disk_folder_label(const AppState& state, std::string_view folder);

}  // namespace fotarium::app
