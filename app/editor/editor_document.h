// The video editor's document: the open edit, its undo history, the compound clips opened
// inside it, the selection and the status line; and the editor's operations that other
// screens call to change it (adding a source, committing a new edit as one undo step,
// closing open compound clips, a notice).
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/state/video_editor.h"
#include "core/video/edit.h"
#include "media/video_probe.h"

namespace fotarium::app {

struct AppState;

struct EditorSelection {
  std::vector<std::string> clips;  // storyline clip ids
  std::optional<std::string> item;
  std::optional<std::string> marker;

  // Everything but the clip list.
  void clear_others() {
    item.reset();
    marker.reset();
  }
};

struct EditorUndoStep {
  std::string label;
  core::video::Edit edit;  // the edit before the step
};

// A compound clip opened for editing: its contents stand in the edit's storyline, items
// and markers while it is open; what they held before waits here.
struct OpenCompound {
  std::string compound_id;
  std::vector<core::video::Clip> parent_clips;
  std::vector<core::video::EditItem> parent_items;
  std::vector<core::video::EditMarker> parent_markers;
  double parent_playhead = 0;
};

struct EditorDocument {
  core::video::Edit edit;
  std::vector<EditorUndoStep> undo;
  std::vector<EditorUndoStep> redo;
  std::vector<OpenCompound> compounds;  // the innermost last
  EditorSelection selection;
  double playhead = 0;
  std::optional<std::string> notice;
};

// How a source's facts are learnt; the media layer's probe by default.
using EditorProbe = std::function<std::expected<media::VideoInfo, std::string>(const std::string& path)>;

// The editor's document, made empty (named after the open edit) when there is none.
EditorDocument& editor_document(VideoEditor& editor);

// Opens the editor on the current project's edit, or on an "Untitled project" edit of its
// own when no project is current. An edit of that project that is already open stays as
// it is.
void open_project_edit(AppState& state);

// Makes the file a source of `edit`: a source with the same path key is reused, else the
// file is probed and added. The source's id, or the probe's failure text.
std::expected<std::string, std::string> editor_add_source(VideoEditor& editor, core::video::Edit& edit,
                                                          const std::string& path, const EditorProbe& probe = {});
// Replaces the edit with `edit` as one undo step named `label`.
void editor_commit(VideoEditor& editor, std::string label, core::video::Edit edit);
// Undoes the newest step; false when there is none.
bool editor_undo(VideoEditor& editor);
// Shows the text in the editor's status line.
void editor_notice(VideoEditor& editor, std::string text);
// Closes open compound clips down to `depth` (0: the main timeline), folding each back
// into its compound and restoring the playhead of the level below.
void compound_close_to(VideoEditor& editor, std::size_t depth);

}  // namespace fotarium::app
