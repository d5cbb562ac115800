// The folder the library shows: where imported files go.
#pragma once

#include <filesystem>
#include <optional>

namespace fotarium::app {

struct AppState;

// The current project's folder, or, while one of its disk folders is open in the view, that
// folder inside it; none without a current project that the library holds. A relative
// folder that would lead out of the project (absolute, or with "..") counts as the
// project's own folder.
std::optional<std::filesystem::path> current_project_path(const AppState& state);

}  // namespace fotarium::app
