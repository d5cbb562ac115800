#include "app/ui/folders/folder_counts.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <utility>

#include "app/state/app_state.h"
#include "app/state/saving.h"
#include "core/scan/paths.h"

namespace fotarium::app::ui {

namespace {

struct CountsCache {
  std::mutex mutex;
  std::optional<std::pair<std::string, std::uint64_t>> key;  // project id, library revision
  std::shared_ptr<const core::FolderMemberCounts> counts = std::make_shared<const core::FolderMemberCounts>();
  std::uint64_t computed = 0;
};

CountsCache& counts_cache() {
  static CountsCache cache;
  return cache;
}

}  // namespace

std::shared_ptr<const core::FolderMemberCounts> folder_counts_cached(AppState& state) {
  const core::MediaProject* project = current_project(state);
  if (!project) return std::make_shared<const core::FolderMemberCounts>();
  // Membership follows the files' kinds, names, modified times and folders, which facts read
  // from the files never change: the counts follow the library's own revision alone, not
  // the facts that stream in for minutes after a large project is added.
  std::pair<std::string, std::uint64_t> key{project->id, state.library.revision};
  CountsCache& cache = counts_cache();
  std::lock_guard lock(cache.mutex);
  if (cache.key != key) {
    std::unordered_set<std::string> excluded = core::project_excluded_set(*project);
    cache.counts = std::make_shared<const core::FolderMemberCounts>(core::folder_member_counts(
        *project, [&](const core::MediaFile& file) { return excluded.contains(file.id); }));
    cache.key = std::move(key);
    ++cache.computed;
  }
  return cache.counts;
}

std::uint64_t folder_counts_computed() {
  CountsCache& cache = counts_cache();
  std::lock_guard lock(cache.mutex);
  return cache.computed;
}

void folder_counts_forget() {
  CountsCache& cache = counts_cache();
  std::lock_guard lock(cache.mutex);
  cache.key.reset();
  cache.counts = std::make_shared<const core::FolderMemberCounts>();
}

FolderMembershipList folder_membership_counts(const AppState& state, std::span<const std::string> selected) {
  FolderMembershipList list;
  const core::MediaProject* project = current_project(state);
  if (!project || selected.empty() || project->folders.empty()) return list;
  std::unordered_set<std::string_view> wanted(selected.begin(), selected.end());
  std::vector<const core::MediaFile*> found;
  for (const core::MediaFile& file : project->files) {
    if (wanted.contains(file.id)) found.push_back(&file);
  }
  list.found = found.size();
  for (const core::VirtualFolder& folder : project->folders) {
    FolderMembership entry{folder, 0};
    if (folder.type == core::FolderType::Smart) {
      core::RuleMatcher matcher = core::compile_folder_rule(folder.rules);
      entry.members = static_cast<std::uint64_t>(std::ranges::count_if(
          found, [&](const core::MediaFile* file) { return core::folder_rule_matches(matcher, *file); }));
    } else {
      entry.members = static_cast<std::uint64_t>(std::ranges::count_if(found, [&](const core::MediaFile* file) {
        return std::ranges::find(file->folder_ids, folder.id) != file->folder_ids.end();
      }));
    }
    list.folders.push_back(std::move(entry));
  }
  return list;
}

}  // namespace fotarium::app::ui
