// The screen of a library photo open in the photo editor: each frame it takes what the
// render thread produced (the decoded photo, a failure, a rendered picture) into textures
// and a histogram, asks for a new render when the edit changed, lays out the editor's
// controls and carries out what they asked for (close, done, revert, copy). The editor's
// controls and its render thread are the editor's own, reached through hooks.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "app/state/thumbnails.h"
#include "app/ui/kit/context.h"
#include "core/channel.h"
#include "core/persist/json.h"
#include "media/image.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

using SharedPicture = std::shared_ptr<const media::RgbaImage>;

// What the render thread sends: the decoded photo (once), a failure, a rendered picture.
struct EditorSource {
  SharedPicture picture;
};
struct EditorFailure {
  std::string text;
};
struct EditorRendered {
  SharedPicture picture;
};
using EditorMessage = std::variant<EditorSource, EditorFailure, EditorRendered>;

// What a render is asked for: the recipe and the grading window whose mask is shown.
struct RenderKey {
  core::Json recipe;
  std::optional<std::string> window;
  friend bool operator==(const RenderKey&, const RenderKey&) = default;
};
struct EditorRenderRequest {
  RenderKey key;
  SharedPicture source;
};

// Red, green, blue and luminance, each in 0..1 of its own largest count.
struct Histogram {
  std::array<std::array<float, 256>, 4> tables{};
};
// Of every fourth pixel of 8-bit RGBA bytes (whole 16-byte steps only); luminance is
// (54 R + 183 G + 19 B) / 256 rounded down.
Histogram picture_histogram(std::span<const std::uint8_t> rgba);

struct PhotoEditorState {
  std::string file_id;
  core::Json recipe;
  core::Receiver<EditorMessage> results;
  core::Sender<EditorRenderRequest> requests;
  SharedPicture source;
  TextureHandle original_texture;  // "editor-original"
  TextureHandle render_texture;    // "editor-render"
  std::optional<Histogram> histogram;
  std::optional<std::string> error;
  std::optional<std::string> selected_window;
  bool crop_tool_open = false;
  bool mask_shown = false;
  std::optional<RenderKey> last_render_key;
};

// The editor's state: one for the process, none while no photo is open.
struct PhotoEditorSlot {
  std::mutex mutex;
  std::optional<PhotoEditorState> state;
};
PhotoEditorSlot& photo_editor();
bool photo_editor_is_open();

enum class EditorClose : std::uint8_t { none, cancel, done };
enum class EditorCopy : std::uint8_t { none, with_edits, without_edits };
// What the editor's controls asked for in one frame.
struct EditorActions {
  EditorClose close = EditorClose::none;
  bool revert = false;
  EditorCopy copy = EditorCopy::none;
};

struct PhotoEditorHooks {
  // The editor's controls, in their own layer at the rectangle's corner.
  std::function<void(kit::Ui&, const kit::Rect& rect, float panel_width, PhotoEditorState&, EditorActions&)> editor_ui;
  // The recipe as the editor prepares it for rendering; unset: the recipe as it is.
  std::function<core::Json(const PhotoEditorState&)> render_request_key;
  // Whether the recipe holds a grading window of that id; unset: its "windows" are read.
  std::function<bool(const core::Json& recipe, const std::string& window_id)> recipe_has_window;
  // Selects a window (none clears), committing a shape being drawn; unset: sets the field.
  std::function<void(PhotoEditorState&, std::optional<std::string>)> select_window;
  std::function<core::Json()> recipe_new;  // unset: the edit model's fresh recipe
  std::function<TextureHandle(const std::string& name, const media::RgbaImage&)> upload_texture;
  std::function<void(AppState&, const core::MediaFile&, std::optional<core::Json> recipe)> copy_to_clipboard;
  std::function<void(AppState&)> close;  // drops the editor's state, nothing committed
  std::function<void(AppState&)> done;   // commits the recipe ("Edit Photo") and drops the state
};

// "The photo couldn’t be read: " and the reason.
std::string photo_read_failure(const std::string& reason);
// The render key of the state now: while the crop tool is open the recipe without "crop"
// and no window; otherwise the prepared recipe and, while the mask shows, the window.
RenderKey editor_render_key(const PhotoEditorState& state, const PhotoEditorHooks& hooks);
// Steps 1 to 4 on a state whose lock is held: messages in, selection checked, render asked.
void editor_take_results(PhotoEditorState& state, const PhotoEditorHooks& hooks);
// The adjust panel's width for a content rectangle: 0.45 of it, at most 340 pt.
float editor_panel_width(float content_width);

// Runs the open editor for one frame; the root frame calls it while `photo_editor_is_open`.
void photo_editor_frame(AppState& app, kit::Context& ctx, const PhotoEditorHooks& hooks);

}  // namespace fotarium::app::ui
