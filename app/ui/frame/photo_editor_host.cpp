#include "app/ui/frame/photo_editor_host.h"

#include <algorithm>
#include <cmath>

#include "app/state/app_state.h"
#include "app/state/view_cache.h"
#include "core/recipe.h"

namespace fotarium::app::ui {

namespace {

kit::Rect snapped(const kit::Rect& r) {
  auto snap = [](float v) { return std::round(v * 32) / 32; };
  return kit::Rect(snap(r.Min.x), snap(r.Min.y), snap(r.Max.x), snap(r.Max.y));
}

TextureHandle upload(const PhotoEditorHooks& hooks, const char* name, const SharedPicture& picture) {
  if (!hooks.upload_texture || !picture) return nullptr;
  return hooks.upload_texture(name, *picture);
}

// A grading window of the recipe: an element of "windows" with that "id" and a mask shape.
bool recipe_holds_window(const core::Json& recipe, const std::string& window_id) {
  const core::Json* windows = recipe.find("windows");
  if (!windows || !windows->is_array()) return false;
  for (const core::Json& element : windows->as_array()) {
    const core::Json* id = element.find("id");
    const core::Json* mask = element.find("mask");
    const core::Json* shape = mask && mask->is_object() ? mask->find("shape") : nullptr;
    if (id && id->is_string() && id->as_string() == window_id && shape && shape->is_string()) return true;
  }
  return false;
}

}  // namespace

Histogram picture_histogram(std::span<const std::uint8_t> rgba) {
  std::array<std::array<std::uint32_t, 256>, 4> counts{};
  for (std::size_t at = 0; at + 16 <= rgba.size(); at += 16) {
    std::uint32_t r = rgba[at], g = rgba[at + 1], b = rgba[at + 2];
    ++counts[0][r];
    ++counts[1][g];
    ++counts[2][b];
    ++counts[3][(54 * r + 183 * g + 19 * b) / 256];
  }
  Histogram histogram;
  for (std::size_t t = 0; t < 4; ++t) {
    std::uint32_t most = *std::max_element(counts[t].begin(), counts[t].end());
    float scale = most == 0 ? 1.0f : static_cast<float>(most);
    for (std::size_t i = 0; i < 256; ++i) histogram.tables[t][i] = static_cast<float>(counts[t][i]) / scale;
  }
  return histogram;
}

PhotoEditorSlot& photo_editor() {
  static PhotoEditorSlot slot;
  return slot;
}

bool photo_editor_is_open() {
  PhotoEditorSlot& slot = photo_editor();
  std::lock_guard lock(slot.mutex);
  return slot.state.has_value();
}

std::string photo_read_failure(const std::string& reason) { return "The photo couldn’t be read: " + reason; }

RenderKey editor_render_key(const PhotoEditorState& state, const PhotoEditorHooks& hooks) {
  if (state.crop_tool_open) {
    // The whole photo is rendered under the crop frame.
    core::Json recipe = state.recipe;
    if (recipe.is_object()) recipe.as_object().erase(std::string("crop"));
    return RenderKey{std::move(recipe), std::nullopt};
  }
  core::Json recipe = hooks.render_request_key ? hooks.render_request_key(state) : state.recipe;
  std::optional<std::string> window;
  if (state.mask_shown) window = state.selected_window;
  return RenderKey{std::move(recipe), std::move(window)};
}

float editor_panel_width(float content_width) { return std::min(content_width * 0.45f, 340.0f); }

void editor_take_results(PhotoEditorState& state, const PhotoEditorHooks& hooks) {
  while (std::optional<EditorMessage> message = state.results.try_recv()) {
    if (auto* source = std::get_if<EditorSource>(&*message)) {
      state.original_texture = upload(hooks, "editor-original", source->picture);
      state.source = source->picture;
    } else if (auto* failure = std::get_if<EditorFailure>(&*message)) {
      state.error = photo_read_failure(failure->text);
    } else if (auto* rendered = std::get_if<EditorRendered>(&*message)) {
      if (!rendered->picture) continue;
      state.histogram = picture_histogram(rendered->picture->pixels);
      state.render_texture = upload(hooks, "editor-render", rendered->picture);
    }
  }
  if (state.selected_window) {
    bool present = hooks.recipe_has_window ? hooks.recipe_has_window(state.recipe, *state.selected_window)
                                           : recipe_holds_window(state.recipe, *state.selected_window);
    if (!present) {
      if (hooks.select_window) hooks.select_window(state, std::nullopt);
      else state.selected_window.reset();
    }
  }
  if (!state.source) return;
  RenderKey key = editor_render_key(state, hooks);
  if (state.last_render_key && *state.last_render_key == key) return;
  state.last_render_key = key;
  // A render thread that has ended takes nothing more; the request is dropped.
  (void)state.requests.send(EditorRenderRequest{std::move(key), state.source});
}

void photo_editor_frame(AppState& app, kit::Context& ctx, const PhotoEditorHooks& hooks) {
  EditorActions actions;
  std::optional<std::string> copy_file;
  std::optional<core::Json> copy_recipe;
  {
    PhotoEditorSlot& slot = photo_editor();
    std::lock_guard lock(slot.mutex);
    if (!slot.state) return;
    PhotoEditorState& state = *slot.state;
    editor_take_results(state, hooks);

    kit::Rect rect = snapped(ctx.screen_rect());
    float panel = editor_panel_width(rect.GetWidth());
    ctx.area("photo-editor", kit::Layer::foreground, rect, [&](kit::Ui& ui) {
      if (hooks.editor_ui) hooks.editor_ui(ui, rect, panel, state, actions);
    });
    if (actions.revert) state.recipe = hooks.recipe_new ? hooks.recipe_new() : core::recipe_new();
    if (actions.copy != EditorCopy::none) {
      copy_file = state.file_id;
      if (actions.copy == EditorCopy::with_edits) copy_recipe = state.recipe;
    }
  }
  // The close actions and the copy take the editor's lock themselves.
  if (copy_file) {
    if (const core::MediaFile* file = current_project_file(app, *copy_file))
      if (hooks.copy_to_clipboard) hooks.copy_to_clipboard(app, *file, std::move(copy_recipe));
  }
  if (actions.close == EditorClose::cancel && hooks.close) hooks.close(app);
  if (actions.close == EditorClose::done && hooks.done) hooks.done(app);
}

}  // namespace fotarium::app::ui
