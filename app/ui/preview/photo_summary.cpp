#include "app/ui/preview/photo_summary.h"

#include <vector>

#include "app/state/app_state.h"
#include "core/text/dates.h"

namespace fotarium::app::ui {

std::string photo_summary_line(AppState& state, const core::MediaFile& file) {
  std::vector<std::string> parts;
  if (file.captured) parts.push_back(core::format_date_time(*file.captured));
  if (const FileDetails* details = metadata_for_file(state.metadata, file.path, file.kind)) {
    if (details->exposure) parts.push_back(*details->exposure);
    if (details->camera) parts.push_back(*details->camera);
  }
  std::string line;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!line.empty()) line += " · ";
    line += part;
  }
  return line;
}

}  // namespace fotarium::app::ui
