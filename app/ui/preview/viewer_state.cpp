#include "app/ui/preview/viewer_state.h"

namespace fotarium::app::ui {

void viewer_state_follow(ViewerState& viewer, const std::string& file_id) {
  if (viewer.file_id == file_id) return;
  viewer.file_id = file_id;
  viewer.zoom = ViewZoom{};
  viewer.loaded = viewer_not_a_photo;
}

}  // namespace fotarium::app::ui
