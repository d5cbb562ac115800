#include "app/state/shown_folder.h"

#include <algorithm>

#include "app/state/app_state.h"
#include "core/catalogue/library.h"

namespace fotarium::app {

namespace fs = std::filesystem;

std::optional<fs::path> current_project_path(const AppState& state) {
  if (!state.current_project) return std::nullopt;
  const core::MediaProject* project = core::find_project(state.library, *state.current_project);
  if (project == nullptr) return std::nullopt;
  fs::path folder(project->path);
  if (state.collection.kind != Collection::Kind::disk || state.collection.text.empty()) return folder;
  fs::path relative(state.collection.text);
  bool inside = relative.is_relative() && !relative.has_root_name() &&
                std::none_of(relative.begin(), relative.end(), [](const fs::path& part) { return part == ".."; });
  return inside ? folder / relative : folder;
}

}  // namespace fotarium::app
