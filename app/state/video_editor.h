// What the application state knows of the video editor: the edit that is open in it, with
// the project it was started from. The editor's own document, history and saving live with
// the editor; the state only opens a new edit and tells whether one is open.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/state/repaint.h"

namespace fotarium::app {

inline constexpr const char* standalone_edit_project = "standalone";
inline constexpr const char* untitled_edit_name = "Untitled project";

struct OpenEdit {
  std::string project_id;
  std::string name;
  friend bool operator==(const OpenEdit&, const OpenEdit&) = default;
};

// The open edit's document with its undo history, open compound clips, selection and status
// line (app/editor/editor_document.h).
struct EditorDocument;

struct VideoEditor {
  std::optional<OpenEdit> edit;
  // The folder whose files the editor offers first; none for an edit of no project.
  std::optional<std::string> project_folder;
  Repaint repaint;
  // Made by the first operation on the open edit; none until then.
  std::shared_ptr<EditorDocument> document;

  bool edit_open() const { return edit.has_value(); }
};

// Opens a new edit of the project in the editor, in place of the one that was open; the
// caller sets the project folder afterwards.
inline void editor_open_project(VideoEditor& editor, std::string project_id, std::string name, Repaint repaint) {
  editor.edit = OpenEdit{std::move(project_id), std::move(name)};
  editor.project_folder.reset();
  editor.document.reset();
  editor.repaint = std::move(repaint);
  request_repaint(editor.repaint);
}

}  // namespace fotarium::app
