// A copy of a file's record of the current project, looked up by id.
#pragma once

#include <optional>
#include <string_view>

#include "core/catalogue/model.h"

namespace fotarium::app::ui {

// What the main window needs of the application state to look a file up.
class CurrentProjectFiles {
 public:
  virtual ~CurrentProjectFiles() = default;
  // The file with that id in the current project; none without a current project or file.
  virtual const core::MediaFile* current_project_file(std::string_view file_id) const = 0;
};
std::optional<core::MediaFile> current_file_copy(const CurrentProjectFiles& state, std::string_view file_id);

}  // namespace fotarium::app::ui
