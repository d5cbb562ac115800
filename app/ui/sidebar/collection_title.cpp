#include "app/ui/sidebar/collection_title.h"

#include "app/state/app_state.h"
#include "app/state/view_cache.h"

namespace fotarium::app::ui {

std::string collection_title(const AppState& state) {
  const Collection& collection = state.collection;
  const core::MediaProject* project = current_project(state);
  switch (collection.kind) {
    case Collection::Kind::favorites:
      return "Favorites";
    case Collection::Kind::marked:
      return "Marked";
    case Collection::Kind::camera_originals:
      return "Camera Originals";
    case Collection::Kind::disk: {
      if (collection.text.empty()) return project != nullptr ? project->name : std::string();
      std::size_t slash = collection.text.rfind('/');
      return slash == std::string::npos ? collection.text : collection.text.substr(slash + 1);
    }
    case Collection::Kind::folder:
      // The chosen folder may have been deleted since; the title waits for the next choice.
      if (project != nullptr) {
        for (const core::VirtualFolder& folder : project->folders) {
          if (folder.id == collection.text) return folder.name;
        }
      }
      return "Folder";
    case Collection::Kind::all:
      break;
  }
  return "All Files";
}

}  // namespace fotarium::app::ui
