// What the library does with photo edits outside the editor, beside the edit clipboard:
// reverting, applying saved templates, and the operations that render an edited photo
// (copying the edited picture, exporting an edited copy), which the editor provides
// through hooks. An unset hook does nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/photo_editor/edit_clipboard.h"
#include "core/recipe.h"

namespace fotarium::app {

struct AppState;

// A saved edit template of image-presets.json in the data folder.
struct Template {
  std::string name;
  core::Recipe recipe;
  friend bool operator==(const Template&, const Template&) = default;
};

// Every listed file of the current project loses its recipe, as one undo step "Revert to
// Original"; nothing is recorded when none had one.
void revert_recipes(AppState& state, const std::vector<std::string>& file_ids);
// The template's recipe on every photo among the files, as one undo step "Apply “name”".
void apply_template(AppState& state, const std::vector<std::string>& file_ids, const core::Recipe& recipe,
                    const std::string& name);
// The templates under "presets" of image-presets.json, in file order: each an object with
// a text "name" and an object "recipe"; others are passed over. A missing or unreadable
// file, or one that is no JSON, gives none. Read at every call.
std::vector<Template> load_templates();

struct PhotoEditHooks {
  // Renders the photo with its edits and puts the picture on the clipboard, in the background.
  std::function<void(AppState&, const std::string& file_id)> copy_photo_to_clipboard_start;
  // Writes an edited copy next to the photo on a worker ("Export Edited Copy").
  std::function<void(AppState&, const std::string& file_id)> export_edited_copy;
};
// The hooks of this process; the editor sets them once at start, on the window's thread.
PhotoEditHooks& photo_edit_hooks();

// When the list is exactly one photo of the current project whose recipe changes the
// picture, starts copying the edited picture; otherwise nothing.
void copy_edited_photo(AppState& state, const std::vector<std::string>& file_ids);
// Starts the export of an edited copy of a file of the current project.
void export_edited_copy(AppState& state, const std::string& file_id);

}  // namespace fotarium::app
