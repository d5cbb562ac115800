// Taking the viewer's video into the video editor: the viewer closes, the editor opens on
// the current project's edit, and its timeline becomes the video as one whole clip (one
// undoable step) unless it already shows exactly that video.
#pragma once

#include <string>

#include "app/editor/editor_document.h"
#include "app/state/app_state.h"

namespace fotarium::app {

inline constexpr const char* open_videos_undo_label = "Open Videos";

// The file id is the one open in the viewer. `probe` stands in for the media layer's
// probe of new sources (tests).
void open_videos_in_editor(AppState& state, const std::string& file_id, const EditorProbe& probe = {});

}  // namespace fotarium::app
