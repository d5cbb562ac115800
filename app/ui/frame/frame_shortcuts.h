// The library window's global keys, handled in one place before any panel is drawn: the
// sheet and viewer Escape, the settings, search, tool, view and undo shortcuts, and the
// keys that act on the selected files (rename, trash, open, mark, rate, flag, arrows).
// Features that live elsewhere (phones, the folder picker, the folder editor, uploads, the
// photo editor) are reached through hooks; an empty hook does nothing.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/kit/context.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

struct FrameShortcutHooks {
  std::function<void(AppState&)> import_from_phone;        // Ctrl+Alt+Shift+I
  std::function<void(AppState&)> add_project_from_picker;  // Ctrl+O
  std::function<void(AppState&)> new_virtual_folder;       // Ctrl+Shift+N: a plain, not smart, folder
  // Whether Ctrl+U may open the upload sheet; unset: only while "hideVelporasSignedOut"
  // is not set (nobody is signed in before the service exists).
  std::function<bool(AppState&)> upload_allowed;
  std::function<void(AppState&)> open_upload_sheet;  // Ctrl+U
  std::function<void(AppState&, const std::string& file_id)> copy_edit_settings;               // Ctrl+Shift+C
  std::function<void(AppState&, const std::vector<std::string>& file_ids)> paste_edit_settings;  // Ctrl+Shift+V
  std::function<void(AppState&, const std::string& file_id)> photo_editor_open;                // E
  // Space on a video or a sound; unset: the desktop's default application.
  std::function<void(const std::filesystem::path&)> open_with_default_app;
};

// What the grid leaves in the toolkit's kept memory after each layout: its tiles per row,
// for the arrow keys of the next frame.
struct GridColumns {
  std::size_t columns = 0;
};
kit::Id grid_columns_id();
// 1 when the grid recorded 0 or nothing.
std::size_t grid_columns(kit::Context& ctx);

// The view's rating and flag keys: P, X, U, 0 to 5, tried in that order, each counted with
// Ctrl not held (Shift and Alt are not looked at); the first key pressed gives its letter
// ("p", "x", "u", "0" … "5") and its presses leave the input; later keys stay.
std::optional<char> rating_flag_key(kit::FrameInput& input);


// The checks of one frame on `input`. `text_focused`: a text field holds the keyboard;
// `columns`: the grid's tiles per row.
void frame_shortcuts(AppState& state, kit::FrameInput& input, const FrameShortcutHooks& hooks, bool text_focused,
                     std::size_t columns);
// The same on the toolkit's frame: the focus and the grid's columns are the kit's.
void frame_shortcuts(AppState& state, kit::Context& ctx, const FrameShortcutHooks& hooks);

}  // namespace fotarium::app::ui
