// Looking into the records of a project that a test has scanned or built.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/model.h"

namespace fotarium::core {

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
