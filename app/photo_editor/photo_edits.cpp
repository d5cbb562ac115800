#include "app/photo_editor/photo_edits.h"

#include "app/state/library_edits.h"
#include "app/state/view_cache.h"
#include "core/catalogue/model.h"
#include "core/persist/data_folders.h"
#include "core/persist/file_io.h"
#include "core/persist/json.h"

namespace fotarium::app {

namespace {

// image-presets.json is a handful of templates; anything far larger is not one.
constexpr std::size_t templates_read_limit = 16 * 1024 * 1024;

}  // namespace

void revert_recipes(AppState& state, const std::vector<std::string>& file_ids) {
  core::RecipeChanges changes;
  for (const std::string& id : file_ids) {
    const core::MediaFile* file = current_project_file(state, id);
    if (file != nullptr && file->image_edit) changes.emplace(id, std::nullopt);
  }
  if (changes.empty()) return;
  apply_file_edits(state, std::move(changes), "Revert to Original");
}

void apply_template(AppState& state, const std::vector<std::string>& file_ids, const core::Recipe& recipe,
                    const std::string& name) {
  core::RecipeChanges changes;
  for (const std::string& id : file_ids) {
    const core::MediaFile* file = current_project_file(state, id);
    if (file != nullptr && file->kind == core::MediaKind::Image) changes.insert_or_assign(id, recipe);
  }
  if (changes.empty()) return;
  apply_file_edits(state, std::move(changes), "Apply \u201c" + name + "\u201d");
}

std::vector<Template> load_templates() {
  std::vector<Template> templates;
  auto text = core::read_regular_file(core::data_dir() / "image-presets.json", templates_read_limit);
  if (!text) return templates;
  auto json = core::parse_json(*text);
  if (!json || !json->is_object()) return templates;
  const core::Json* presets = json->find("presets");
  if (presets == nullptr || !presets->is_array()) return templates;
  for (const core::Json& entry : presets->as_array()) {
    if (!entry.is_object()) continue;
    const core::Json* name = entry.find("name");
    const core::Json* recipe = entry.find("recipe");
    if (name == nullptr || !name->is_string() || recipe == nullptr || !recipe->is_object()) continue;
    templates.push_back(Template{name->as_string(), *recipe});
  }
  return templates;
}

PhotoEditHooks& photo_edit_hooks() {
  static PhotoEditHooks hooks;
  return hooks;
}

void copy_edited_photo(AppState& state, const std::vector<std::string>& file_ids) {
  if (file_ids.size() != 1) return;
  const core::MediaFile* file = current_project_file(state, file_ids.front());
  if (file == nullptr || file->kind != core::MediaKind::Image || !file->image_edit ||
      !core::recipe_has_visible_edits(*file->image_edit))
    return;
  if (photo_edit_hooks().copy_photo_to_clipboard_start)
    photo_edit_hooks().copy_photo_to_clipboard_start(state, file_ids.front());
}

void export_edited_copy(AppState& state, const std::string& file_id) {
  if (current_project_file(state, file_id) == nullptr) return;
  if (photo_edit_hooks().export_edited_copy) photo_edit_hooks().export_edited_copy(state, file_id);
}

}  // namespace fotarium::app
