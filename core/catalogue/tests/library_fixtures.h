// Building the records of a library for a test, and looking into what a test has
// scanned or changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/catalogue/model.h"

namespace fotarium::core {

// A virtual folder named after its id.
inline VirtualFolder folder(std::string id, std::optional<std::string> parent = std::nullopt) {
  VirtualFolder made;
  made.id = std::move(id);
  made.name = "Folder " + made.id;
  made.parent_id = std::move(parent);
  return made;
}

// The library's two change counters, compared together.
struct Counters {
  std::uint64_t revision;
  std::uint64_t structure;
  friend bool operator==(const Counters&, const Counters&) = default;
};

inline Counters counters(const Library& library) { return {library.revision, library.structure_revision}; }

inline std::vector<std::string> relative_paths(const std::vector<MediaFile>& files) {
  std::vector<std::string> paths;
  for (const MediaFile& file : files) paths.push_back(file.relative_path);
  return paths;
}

inline std::vector<std::string> relative_paths(const MediaProject& project) { return relative_paths(project.files); }

// The project's record of the file at `relative_path`; null when there is none.
inline const MediaFile* file_at(const MediaProject& project, std::string_view relative_path) {
  for (const MediaFile& file : project.files) {
    if (file.relative_path == relative_path) return &file;
  }
  return nullptr;
}

}  // namespace fotarium::core
