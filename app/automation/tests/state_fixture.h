// A state for the command tests: one current project of generated records.
#pragma once

#include <string>
#include <vector>

#include "app/state/app_state.h"
#include "core/scan/scan.h"

namespace fotarium::app {

// Makes "Holiday" (id "p1", at /photos/holiday) of the given files (relative paths) the
// current project.
inline void add_project(AppState& state, const std::vector<std::string>& paths) {
  core::MediaProject project;
  project.id = "p1";
  project.name = "Holiday";
  project.path = "/photos/holiday";
  for (std::size_t i = 0; i < paths.size(); ++i) {
    project.files.push_back(core::make_media_file(project, paths[i], 1000 + i, 1.6e12 + static_cast<double>(i)));
  }
  state.library.projects.push_back(project);
  state.current_project = "p1";
}

}  // namespace fotarium::app
