#include "app/ui/folders/folder_drops.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "app/state/app_state.h"
#include "app/state/file_job_results.h"
#include "app/state/library_edits.h"
#include "core/catalogue/library_records.h"

namespace fotarium::app::ui {

namespace {

struct PendingDrops {
  std::mutex mutex;
  std::vector<PendingFolderDrop> drops;
};

PendingDrops& pending() {
  static PendingDrops list;
  return list;
}

std::vector<PendingFolderDrop> take_pending() {
  PendingDrops& list = pending();
  std::lock_guard lock(list.mutex);
  return std::exchange(list.drops, {});
}

void put_back(std::vector<PendingFolderDrop> kept) {
  if (kept.empty()) return;
  PendingDrops& list = pending();
  std::lock_guard lock(list.mutex);
  // Drops queued while these were out stay behind the older ones.
  kept.insert(kept.end(), std::make_move_iterator(list.drops.begin()), std::make_move_iterator(list.drops.end()));
  list.drops = std::move(kept);
}

}  // namespace

std::vector<PendingFolderDrop> pending_folder_drops() {
  PendingDrops& list = pending();
  std::lock_guard lock(list.mutex);
  return list.drops;
}

void clear_pending_folder_drops() { (void)take_pending(); }

void queue_pending_folder_drop(PendingFolderDrop drop) {
  PendingDrops& list = pending();
  std::lock_guard lock(list.mutex);
  list.drops.push_back(std::move(drop));
}

void drop_files_on_folder(AppState& state, std::string_view folder_id,
                          const std::vector<std::optional<std::filesystem::path>>& items) {
  const core::MediaProject* project = current_project(state);
  if (!project) return;
  // Only a manual folder holds files by hand; a smart folder's members follow its rule.
  bool manual = std::ranges::any_of(project->folders, [&](const core::VirtualFolder& folder) {
    return folder.id == folder_id && folder.type == core::FolderType::Manual;
  });
  if (!manual) return;
  std::unordered_map<std::string_view, const std::string*> by_path;
  for (const core::MediaFile& file : project->files) by_path.emplace(file.path, &file.id);
  std::vector<std::string> ids;
  std::vector<std::filesystem::path> copies;
  for (const std::optional<std::filesystem::path>& item : items) {
    if (!item) continue;
    std::optional<core::FileFacts> facts = core::file_facts(*item);
    if (!facts || !facts->is_file || facts->is_link) continue;
    if (auto known = by_path.find(item->native()); known != by_path.end()) {
      ids.push_back(*known->second);
    } else {
      copies.push_back(*item);
    }
  }
  std::string folder(folder_id);
  std::filesystem::path root = project->path;
  if (!ids.empty()) folder_add_or_remove_files(state, folder, ids, true);
  if (copies.empty()) return;
  // The copies are awaited under the paths the job reports, not under root + name: a name
  // already taken in the project's folder gets a numbered name, and the file that held it
  // must not join the folder in the copy's place.
  auto dropped_at = std::chrono::steady_clock::now();
  start_copy_or_move(state, copies, root, false,
                     [folder, dropped_at](AppState& s, const std::vector<std::filesystem::path>& destinations) {
                       PendingFolderDrop drop{folder, {}, dropped_at};
                       for (const std::filesystem::path& path : destinations) drop.paths.push_back(path.native());
                       if (drop.paths.empty()) return;
                       queue_pending_folder_drop(std::move(drop));
                       // The job's files were catalogued just before: most join now.
                       resolve_pending_folder_drops(s);
                     });
}

void resolve_pending_folder_drops(AppState& state) {
  std::vector<PendingFolderDrop> drops = take_pending();
  if (drops.empty()) return;
  auto now = std::chrono::steady_clock::now();
  std::vector<PendingFolderDrop> kept;
  for (PendingFolderDrop& drop : drops) {
    if (const core::MediaProject* project = current_project(state)) {
      std::unordered_set<std::string_view> awaited(drop.paths.begin(), drop.paths.end());
      std::vector<std::string> ids;
      std::unordered_set<std::string> arrived;
      for (const core::MediaFile& file : project->files) {
        if (!awaited.contains(file.path)) continue;
        ids.push_back(file.id);
        arrived.insert(file.path);
      }
      if (!ids.empty()) {
        folder_add_or_remove_files(state, drop.folder_id, ids, true);
        std::erase_if(drop.paths, [&](const std::string& path) { return arrived.contains(path); });
      }
    }
    if (!drop.paths.empty() && now - drop.queued_at < kFolderDropPatience) kept.push_back(std::move(drop));
  }
  put_back(std::move(kept));
}

}  // namespace fotarium::app::ui
