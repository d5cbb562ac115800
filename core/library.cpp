#include "core/library.h"

namespace fotarium::core {

void note_change(Library& library) { ++library.revision; }

void note_structure_change(Library& library) {
  ++library.revision;
  ++library.structure_revision;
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

std::vector<MediaFile> marked_files_outside(std::span<const MediaFile> files,
                                            const std::unordered_set<std::string>& ids) {
  std::vector<MediaFile> outside;
  for (const MediaFile& file : files) {
    if (file.marked && !ids.contains(file.id)) outside.push_back(file);
  }
  return outside;
}

}  // namespace fotarium::core
