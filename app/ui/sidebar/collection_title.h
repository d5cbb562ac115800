// The name the top bar gives the library view: what the sidebar has chosen.
#pragma once

#include <string>

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

// "All Files", "Favorites", "Marked" or "Camera Originals"; a disk folder's last path
// component ('/'-separated; the project's name for the project's own folder, empty without
// a project); a virtual folder's name, "Folder" once that folder is gone.
std::string collection_title(const AppState& state);

}  // namespace fotarium::app::ui
