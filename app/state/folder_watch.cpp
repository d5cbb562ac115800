#include "app/state/folder_watch.h"

#include <algorithm>

#include "app/state/app_state.h"
#include "core/scan/paths.h"
#include "platform/watch/xmp_sidecar_candidates.h"

namespace fotarium::app {

namespace {

constexpr std::chrono::seconds sidecar_mute_window{5};

}  // namespace

void sync_folder_watch(AppState& state) {
  if (!state.folder_watch) return;
  platform::watch::FolderWatcher& watcher = *state.folder_watch;
  std::vector<std::string> roots;
  for (const core::MediaProject& project : state.library.projects) roots.push_back(project.path);
  bool same = std::ranges::equal(roots, state.watched_roots,
                                 [](const std::string& a, const std::string& b) { return core::paths_equal(a, b); });
  if (!same) {
    std::vector<std::string> excluded;
    for (const core::MediaProject& project : state.library.projects) {
      excluded.insert(excluded.end(), project.excluded_paths.begin(), project.excluded_paths.end());
    }
    std::vector<std::filesystem::path> folders(roots.begin(), roots.end());
    platform::watch::watcher_set_folders(watcher, folders, excluded);
    state.watched_roots = std::move(roots);
  }
  for (const std::filesystem::path& report : platform::watch::watcher_take_changed(watcher)) {
    std::vector<std::string> ids;
    for (const core::MediaProject& project : state.library.projects) {
      if (core::paths_equal(project.path, report.native())) ids.push_back(project.id);
    }
    for (const std::string& id : ids) request_scan(state, id);
  }
}

void mute_sidecar_writes(AppState& state, std::span<const std::filesystem::path> files) {
  if (!state.folder_watch || files.empty()) return;
  std::vector<std::filesystem::path> paths = platform::watch::xmp_sidecar_candidates(files);
  platform::watch::watcher_mute_paths(*state.folder_watch, paths, sidecar_mute_window);
}

}  // namespace fotarium::app
