// Adding library files to the open edit's storyline from outside the editor (the file
// context menu's "Add to Video Editor").
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/editor/editor_document.h"

namespace fotarium::app {

struct EditorAddItem {
  std::string path;
  bool photo = false;
  friend bool operator==(const EditorAddItem&, const EditorAddItem&) = default;
};

// Adds the videos as new clips at storyline position `at` (a clip index; none or past the
// end: at the end), in order, as one undo step "Add Video" or "Add Videos". Photos and
// files that cannot be read are left out, the first failure shown in the editor's status
// line. The number of clips added.
std::size_t editor_add_videos(VideoEditor& editor, const std::vector<EditorAddItem>& items,
                              std::optional<std::size_t> at = std::nullopt, const EditorProbe& probe = {});

}  // namespace fotarium::app
