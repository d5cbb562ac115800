#include "app/ui/current_file.h"

namespace fotarium::app::ui {

std::optional<core::MediaFile> current_file_copy(const CurrentProjectFiles& state, std::string_view file_id) {
  const core::MediaFile* file = state.current_project_file(file_id);
  if (!file) return std::nullopt;
  return *file;
}

}  // namespace fotarium::app::ui
