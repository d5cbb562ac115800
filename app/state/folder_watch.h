// Keeping the folder watcher in step with the projects. The watcher watches the project
// folders on threads of its own and reports, per watched folder, that something in it
// changed; the poll hands it the project folders when they change and turns its reports
// into refreshes of the projects.
#pragma once

#include <filesystem>
#include <span>

namespace fotarium::app {

struct AppState;

// Step 12 of the poll.
void sync_folder_watch(AppState& state);

// Before the program writes the XMP sidecars of these files: every path a sidecar of
// theirs may have is muted for 5 s, so that the program's own writes start no rescan.
void mute_sidecar_writes(AppState& state, std::span<const std::filesystem::path> files);

}  // namespace fotarium::app
