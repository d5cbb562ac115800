#include "app/state/folder_watch.h"

#include "app/state/app_state.h"
#include "core/scan/paths.h"

namespace fotarium::app {

void sync_folder_watch(AppState& state) {
  std::vector<std::string> roots;
  for (const core::MediaProject& project : state.library.projects) roots.push_back(project.path);
  bool same = roots.size() == state.watched_roots.size() &&
              std::equal(roots.begin(), roots.end(), state.watched_roots.begin(),
                         [](const std::string& a, const std::string& b) { return core::paths_equal(a, b); });
  FolderWatch& watch = *state.folder_watch;
  if (!same) {
    std::vector<std::string> excluded;
    for (const core::MediaProject& project : state.library.projects) {
      excluded.insert(excluded.end(), project.excluded_paths.begin(), project.excluded_paths.end());
    }
    std::function<void(const std::vector<std::string>&, const std::vector<std::string>&)> set_folders;
    {
      std::lock_guard lock(watch.mutex);
      set_folders = watch.set_folders;
    }
    if (set_folders) set_folders(roots, excluded);
    state.watched_roots = std::move(roots);
  }
  std::vector<std::string> reports;
  {
    std::lock_guard lock(watch.mutex);
    reports.swap(watch.reports);
  }
  for (const std::string& report : reports) {
    std::vector<std::string> ids;
    for (const core::MediaProject& project : state.library.projects) {
      if (core::paths_equal(project.path, report)) ids.push_back(project.id);
    }
    for (const std::string& id : ids) request_scan(state, id);
  }
}

}  // namespace fotarium::app
