// Files dropped from outside the program onto a manual virtual folder. A file of the
// project joins the folder at once; any other file is copied into the project's folder
// and joins once the copy is catalogued. Paths compare exactly, as the file system does.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fotarium::app {

struct AppState;

namespace ui {

// A drop still waiting for its copies to appear in the catalogue.
struct PendingFolderDrop {
  std::string folder_id;
  std::vector<std::string> paths;  // the copies' final paths not yet catalogued
  std::chrono::steady_clock::time_point queued_at;
};

// How long a drop waits for its copies before it is given up.
inline constexpr std::chrono::seconds kFolderDropPatience{600};

// Puts dropped files into the manual folder with that id of the current project (nothing
// happens for a smart folder or an unknown id): regular files
// only (folders, links and paths that cannot be read are skipped). Files of the project
// join as one undo step; the others are copied into the project's folder and join when
// the copy job reports where they went and they are catalogued there.
void drop_files_on_folder(AppState& state, std::string_view folder_id,
                          const std::vector<std::optional<std::filesystem::path>>& items);

// Once per frame: every waiting drop whose copies are now in the current project's
// catalogue adds them to its folder; a drop still waiting after `kFolderDropPatience`
// (from the moment of the drop) is given up.
void resolve_pending_folder_drops(AppState& state);

// The waiting drops, in the order queued (for tests and reports).
std::vector<PendingFolderDrop> pending_folder_drops();
// Forgets every waiting drop.
void clear_pending_folder_drops();
// Appends a waiting drop.
void queue_pending_folder_drop(PendingFolderDrop drop);

}  // namespace ui
}  // namespace fotarium::app
