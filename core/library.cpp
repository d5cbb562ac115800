#include "core/library.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "core/atomic_write.h"
#include "core/data_folders.h"
#include "core/paths.h"
#include "core/unicode.h"

namespace fotarium::core {

namespace {

constexpr std::size_t project_limit = 200;

bool is_folder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool has_visible_character(std::string_view text) { return !trim_white_space(text).empty(); }

}  // namespace

void note_change(Library& library) { ++library.revision; }

void note_structure_change(Library& library) {
  ++library.revision;
  ++library.structure_revision;
}

// --- Projects ---------------------------------------------------------------

std::expected<std::string, std::string> add_project(Library& library, std::string_view folder_path,
                                                    std::optional<std::string_view> name) {
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::canonical(std::filesystem::path(folder_path), error);
  if (error) return std::unexpected(fmt::format("Cannot access source folder {}.", folder_path));
  std::string path = display_path(canonical);
  // The catalogue keeps the path as text: a folder that cannot be found again under
  // that text (a name that is not UTF-8) is refused like any other non-folder.
  if (!is_folder(path)) return std::unexpected("Choose an existing folder.");
  if (path_in_app_storage(path)) {
    return std::unexpected("Choose a source folder outside the application's library storage.");
  }
  std::string chosen_name =
      name && has_visible_character(*name) ? std::string(*name) : folder_name_from_path(path);
  std::expected<std::string, std::string> checked_name = check_project_name(chosen_name);
  if (!checked_name) return std::unexpected(checked_name.error());
  if (library.projects.size() >= project_limit) {
    return std::unexpected(fmt::format("The library supports up to {} projects.", project_limit));
  }
  for (const MediaProject& project : library.projects) {
    if (same_path(project.path, path)) return std::unexpected("This folder is already a project.");
  }

  MediaProject project;
  project.id = random_hex_id();
  project.name = std::move(*checked_name);
  project.path = std::move(path);
  project.created_at = now_ms();
  project.last_scanned = 0;
  project.disk_folders = {std::string()};
  std::string id = project.id;
  library.projects.push_back(std::move(project));
  note_structure_change(library);
  return id;
}

const MediaProject* find_project(const Library& library, std::string_view project_id) {
  for (const auto& project : library.projects) {
    if (project.id == project_id) return &project;
  }
  return nullptr;
}

MediaProject* find_project(Library& library, std::string_view project_id) {
  for (auto& project : library.projects) {
    if (project.id == project_id) return &project;
  }
  return nullptr;
}

std::expected<MediaProject, std::string> take_project(Library& library, std::string_view project_id) {
  auto found = std::ranges::find(library.projects, project_id, &MediaProject::id);
  if (found == library.projects.end()) return std::unexpected(std::string(project_not_found));
  MediaProject taken = std::move(*found);
  library.projects.erase(found);
  note_structure_change(library);
  return taken;
}

std::expected<MediaProject, std::string> replace_project(Library& library, MediaProject project) {
  MediaProject* current = find_project(library, project.id);
  if (current == nullptr) return std::unexpected(std::string(project_not_found));
  MediaProject previous = std::exchange(*current, std::move(project));
  note_structure_change(library);
  return previous;
}

void put_project(Library& library, MediaProject project) {
  std::erase_if(library.projects, [&](const MediaProject& held) { return held.id == project.id; });
  library.projects.push_back(std::move(project));
  note_structure_change(library);
}

const MediaFile* find_project_file(const Library& library, std::string_view project_id,
                                   std::string_view file_id) {
  const MediaProject* project = find_project(library, project_id);
  if (project == nullptr) return nullptr;
  for (const MediaFile& file : project->files) {
    if (file.id == file_id) return &file;
  }
  return nullptr;
}

}  // namespace fotarium::core
