// Keeping the folder watcher in step with the projects. The watcher watches the project
// folders on threads of its own and reports, per watched folder, that something in it
// changed; the poll hands it the project folders when they change and turns its reports
// into refreshes of the projects.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace fotarium::app {

struct AppState;

// The watcher's shared record: the change reports its threads append, and where the new
// folders go. Until the watcher exists, `set_folders` is empty and no report comes.
struct FolderWatch {
  std::mutex mutex;
  std::vector<std::string> reports;  // watched roots in which a change was seen
  std::function<void(const std::vector<std::string>& roots, const std::vector<std::string>& excluded)> set_folders;
};

// Step 12 of the poll.
void sync_folder_watch(AppState& state);

}  // namespace fotarium::app
