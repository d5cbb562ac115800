// The video rows of the file context menu: "Add to Video Editor", the "Video Tools"
// submenu, "Make a Reel…" and the "Make Smaller to Send" submenu.
#pragma once

#include <span>
#include <string>

#include "app/ui/widgets/labels.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

// A target is a video of the current project.
bool targets_have_video(AppState& state, std::span<const std::string> targets);

// Draws the four entries for the menu opened on `clicked_id` with `targets`.
void video_entries(AppState& state, Ui& menu, const std::string& clicked_id, std::span<const std::string> targets);

// "Add to Video Editor": the clicked file becomes the only selection unless it is selected;
// the selected videos, in view order, go to the end of the current project's edit.
void add_selection_to_video_editor(AppState& state, const std::string& clicked_id);

}  // namespace fotarium::app::ui
