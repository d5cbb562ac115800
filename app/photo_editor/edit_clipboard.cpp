#include "app/photo_editor/edit_clipboard.h"

#include <mutex>

#include "app/state/app_state.h"
#include "app/state/library_edits.h"
#include "core/catalogue/library.h"
#include "core/catalogue/library_marks.h"

namespace fotarium::app {

namespace {

struct EditClipboard {
  std::mutex mutex;
  std::optional<core::Recipe> recipe;
};

EditClipboard& clipboard() {
  static EditClipboard held;
  return held;
}

}  // namespace

std::optional<core::Recipe> edit_clipboard_get() {
  std::lock_guard lock(clipboard().mutex);
  return clipboard().recipe;
}

void edit_clipboard_put(std::optional<core::Recipe> recipe) {
  std::lock_guard lock(clipboard().mutex);
  clipboard().recipe = std::move(recipe);
}

void copy_edit_settings(AppState& state, const std::string& file_id) {
  if (!state.current_project) return;
  const core::MediaFile* file = core::find_project_file(state.library, *state.current_project, file_id);
  if (file == nullptr || !file->image_edit) return;
  edit_clipboard_put(*file->image_edit);
}

void paste_edit_settings(AppState& state, const std::vector<std::string>& file_ids,
                         const std::optional<std::vector<std::size_t>>& groups, bool geometry) {
  std::optional<core::Recipe> copied = edit_clipboard_get();
  if (!copied || !state.current_project) return;
  std::vector<core::RecipeGroup> chosen;
  if (groups) {
    for (std::size_t index : *groups) {
      if (index < core::recipe_groups.size()) chosen.push_back(core::recipe_groups[index]);
    }
  } else {
    chosen = core::recipe_edited_groups(*copied);
  }
  core::RecipeChanges edits;
  for (const std::string& id : file_ids) {
    const core::MediaFile* file = core::find_project_file(state.library, *state.current_project, id);
    if (file == nullptr || file->kind != core::MediaKind::Image || edits.contains(id)) continue;
    core::Recipe recipe = file->image_edit && file->image_edit->is_object() ? *file->image_edit : core::recipe_new();
    for (core::RecipeGroup group : chosen) core::recipe_take_group(recipe, *copied, group);
    if (geometry) core::recipe_take_geometry(recipe, *copied);
    edits.emplace(id, std::move(recipe));
  }
  if (!edits.empty()) apply_file_edits(state, std::move(edits), "Paste Edit Settings");
}

}  // namespace fotarium::app
