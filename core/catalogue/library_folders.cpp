// Virtual folders of a project, the files that belong to them, and the disk folders
// that the project's scans leave out.
#include "core/catalogue/library_folders.h"

#include <algorithm>
#include <unordered_set>

#include "core/catalogue/chosen_ids.h"
#include "core/catalogue/folder_membership.h"
#include "core/catalogue/library.h"
#include "core/scan/paths.h"
#include "core/text/natural_order.h"

namespace fotarium::core {

namespace {

std::unexpected<std::string> missing_project() { return std::unexpected(std::string(project_not_found)); }

bool holds_any(const std::vector<std::string>& ids, const std::unordered_set<std::string>& wanted) {
  return std::ranges::any_of(ids, [&](const std::string& id) { return wanted.contains(id); });
}

}  // namespace

std::expected<void, std::string> project_create_folder(Library& library, std::string_view project_id,
                                                       VirtualFolder folder) {
  MediaProject* project = find_project(library, project_id);
  if (project == nullptr) return missing_project();
  std::optional<std::string_view> parent;
  if (folder.parent_id) parent = *folder.parent_id;
  if (auto placed = validate_folder_placement(folder.name, parent, folder.id, project->folders); !placed) {
    return placed;
  }
  auto existing = std::ranges::find(project->folders, folder.id, &VirtualFolder::id);
  if (existing != project->folders.end()) {
    *existing = std::move(folder);
  } else {
    project->folders.push_back(std::move(folder));
  }
  note_structure_change(library);
  return {};
}

std::expected<FolderDeletion, std::string> project_delete_folder(Library& library, std::string_view project_id,
                                                                 std::string_view folder_id) {
  MediaProject* project = find_project(library, project_id);
  if (project == nullptr) return missing_project();
  std::vector<std::string> subtree = folder_subtree_ids(project->folders, folder_id);
  std::unordered_set<std::string> doomed(subtree.begin(), subtree.end());
  auto is_doomed = [&](const std::string& id) { return doomed.contains(id); };

  FolderDeletion deletion;
  for (const VirtualFolder& folder : project->folders) {
    if (is_doomed(folder.id)) deletion.folders.push_back(folder);
  }
  std::erase_if(project->folders, [&](const VirtualFolder& folder) { return is_doomed(folder.id); });
  for (MediaFile& file : project->files) {
    if (!holds_any(file.folder_ids, doomed)) continue;
    deletion.memberships.insert_or_assign(file.id, file.folder_ids);
    std::erase_if(file.folder_ids, is_doomed);
  }
  // A deletion is recorded for undo even when nothing was found, and the caller's
  // views refresh alike.
  note_structure_change(library);
  return deletion;
}

std::expected<void, std::string> project_put_back_folders(Library& library, std::string_view project_id,
                                                          const std::vector<VirtualFolder>& folders) {
  MediaProject* project = find_project(library, project_id);
  if (project == nullptr) return missing_project();
  for (const VirtualFolder& folder : folders) {
    if (std::ranges::find(project->folders, folder.id, &VirtualFolder::id) != project->folders.end()) continue;
    project->folders.push_back(folder);
  }
  note_structure_change(library);
  return {};
}

std::expected<MembershipMap, std::string> folder_change_members(Library& library, std::string_view project_id,
                                                                const std::vector<std::string>& file_ids,
                                                                std::string_view folder_id, bool add) {
  MediaProject* project = find_project(library, project_id);
  if (project == nullptr) return missing_project();
  ChosenIds chosen(file_ids);
  MembershipMap previous;
  for (MediaFile& file : project->files) {
    if (!chosen.contains(file.id)) continue;
    bool member = std::ranges::find(file.folder_ids, folder_id) != file.folder_ids.end();
    if (add == member) continue;
    previous.insert_or_assign(file.id, file.folder_ids);
    if (add) {
      file.folder_ids.emplace_back(folder_id);
    } else {
      std::erase(file.folder_ids, folder_id);
    }
  }
  if (!previous.empty()) note_structure_change(library);
  return previous;
}

std::expected<MembershipMap, std::string> project_restore_memberships(Library& library,
                                                                      std::string_view project_id,
                                                                      const MembershipMap& memberships) {
  MediaProject* project = find_project(library, project_id);
  if (project == nullptr) return missing_project();
  MembershipMap replaced;
  for (MediaFile& file : project->files) {
    auto restored = memberships.find(file.id);
    if (restored == memberships.end() || file.folder_ids == restored->second) continue;
    replaced.insert_or_assign(file.id, file.folder_ids);
    file.folder_ids = restored->second;
  }
  note_structure_change(library);
  return replaced;
}

std::expected<void, std::string> project_set_folder_excluded(Library& library, std::string_view project_id,
                                                             std::string_view folder_path, bool exclude) {
  MediaProject* project = find_project(library, project_id);
  if (project == nullptr) return missing_project();
  std::optional<std::string> relative = relative_path_under(project->path, folder_path);
  if (!relative || relative->empty()) return std::unexpected("Choose a folder inside the project.");
  // Entries are compared with the form in which they are stored, so that a folder
  // given with doubled separators still finds its entry.
  std::string excluded_path = std::string(without_trailing_separators(project->path)) + "/" + *relative;
  auto entry = std::ranges::find_if(project->excluded_paths,
                                    [&](const std::string& held) { return paths_equal(held, excluded_path); });
  bool present = entry != project->excluded_paths.end();
  if (exclude == present) return {};
  if (exclude) {
    project->excluded_paths.push_back(std::move(excluded_path));
    std::ranges::stable_sort(project->excluded_paths,
                             [](const std::string& a, const std::string& b) { return natural_compare(a, b) < 0; });
  } else {
    project->excluded_paths.erase(entry);
  }
  note_structure_change(library);
  return {};
}

}  // namespace fotarium::core
