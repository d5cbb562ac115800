#include "core/aftermove.h"

#include <algorithm>

#include "core/scan/paths.h"
#include "core/text/numbers.h"

namespace fotarium::core {

namespace {

const MediaProject* project_with_id(std::span<const MediaProject> projects, std::string_view id) {
  for (const MediaProject& project : projects) {
    if (project.id == id) return &project;
  }
  return nullptr;
}

std::string replace_separators(std::string_view relative_path, std::string_view shown) {
  std::string text;
  for (char c : relative_path) {
    if (c == '/') {
      text += shown;
    } else {
      text += c;
    }
  }
  return text;
}

}  // namespace

bool aftermove_path_within(std::string_view path, std::string_view folder) {
  std::string_view base = without_trailing_separators(folder);
  if (path.size() == base.size()) return path == base;
  if (path.size() < base.size()) return false;
  return path.starts_with(base) && path[base.size()] == '/';
}

MoveAfterTarget aftermove_destination_for_folder(std::string_view folder,
                                                 std::span<const MediaProject> projects) {
  std::string_view chosen = without_trailing_separators(folder);
  // The root has no shorter spelling: dropping its "/" would leave no folder at all.
  if (chosen.empty() && !folder.empty()) chosen = folder.substr(0, 1);

  const MediaProject* holder = nullptr;
  for (const MediaProject& project : projects) {
    // The viewer's project for a loose folder goes away with the viewer; a target
    // naming it would soon name nothing.
    if (project.temporary) continue;
    if (!aftermove_path_within(chosen, project.path)) continue;
    if (holder == nullptr || project.path.size() >= holder->path.size()) holder = &project;
  }
  if (holder == nullptr) return MoveAfterDisk{std::string(chosen)};

  std::size_t base_size = without_trailing_separators(holder->path).size();
  std::string relative = chosen.size() > base_size ? std::string(chosen.substr(base_size + 1)) : std::string();
  return MoveAfterFolder{holder->id, std::move(relative)};
}

std::optional<std::string> resolve_aftermove_destination(const MoveAfterTarget& target,
                                                         std::span<const MediaProject> projects) {
  if (const auto* disk = std::get_if<MoveAfterDisk>(&target)) return disk->path;
  const auto& folder = std::get<MoveAfterFolder>(target);
  const MediaProject* project = project_with_id(projects, folder.project_id);
  if (project == nullptr) return std::nullopt;
  if (folder.path.empty()) return project->path;
  std::string path(without_trailing_separators(project->path));
  path += '/';
  path += folder.path;
  return path;
}

std::vector<MoveDestinationProject> move_destination_projects(std::span<const MediaProject> projects,
                                                              std::optional<std::string_view> current_id) {
  std::vector<const MediaProject*> offered;
  for (const MediaProject& project : projects) {
    // The viewer's project of a loose folder is not part of the library.
    if (!project.temporary) offered.push_back(&project);
  }
  if (current_id) {
    auto current = std::find_if(offered.begin(), offered.end(),
                                [&](const MediaProject* project) { return project->id == *current_id; });
    if (current != offered.end()) std::rotate(offered.begin(), current, current + 1);
  }

  std::vector<MoveDestinationProject> destinations;
  destinations.reserve(offered.size());
  for (const MediaProject* project : offered) {
    auto same_name = std::count_if(offered.begin(), offered.end(),
                                   [&](const MediaProject* other) { return other->name == project->name; });
    // Two entries with one name would be told apart only by their place in the menu.
    std::string label = same_name > 1 ? project->name + " — " + project->path : project->name;
    destinations.push_back({project, std::move(label), current_id && project->id == *current_id});
  }
  return destinations;
}

std::string after_move_summary(std::uint64_t moved, std::uint64_t not_uploaded, std::string_view destination) {
  std::string summary = moved > 0 ? "Moved " + format_count(moved, "file") + " to " + std::string(destination) + "."
                                  : std::string("Nothing was moved: the files are no longer in a project.");
  if (not_uploaded > 0) {
    summary += " " + format_count(not_uploaded, "file") + " that didn’t upload stayed where " +
               (not_uploaded == 1 ? "it was" : "they were") + ".";
  }
  return summary;
}

std::vector<MoveDestination> move_destination_choices(std::span<const MediaProject> projects,
                                                      std::optional<std::string_view> current_id,
                                                      const FolderLister& list_subfolders) {
  std::vector<MoveDestination> destinations;
  for (MoveDestinationProject& offered : move_destination_projects(projects, current_id)) {
    destinations.push_back({offered.project->id, std::move(offered.label),
                            folder_choices(*offered.project, list_subfolders), offered.current});
  }
  return destinations;
}

std::string folder_path_label(const MoveAfterTarget& target, std::span<const MediaProject> projects) {
  if (const auto* disk = std::get_if<MoveAfterDisk>(&target)) return disk->path;
  const auto& folder = std::get<MoveAfterFolder>(target);
  auto project = std::find_if(projects.begin(), projects.end(),
                              [&](const MediaProject& p) { return p.id == folder.project_id; });
  if (project == projects.end()) return "the project";
  if (folder.path.empty()) return project->name;
  static constexpr std::string_view shown_separator = " \u203A ";
  return project->name + std::string(shown_separator) + replace_separators(folder.path, shown_separator);
}

}  // namespace fotarium::core
