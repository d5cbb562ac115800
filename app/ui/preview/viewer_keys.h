// The viewer's keyboard and the operations behind it, which the bottom bar and the menus
// call as well: the viewer's list of files, stepping through it, the first and last file,
// moving the open file to the Trash and on, the mark, flags and ratings, and zooming the
// photo. All run on the window's thread and act on the application state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/ui/kit/input.h"
#include "core/catalogue/model.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

struct ViewerState;
class ViewerHost;

// The view's files in view order without XMP sidecars (the open file always stays), with
// whether the open file is in it and where.
struct ViewerFileList {
  std::vector<std::string> ids;
  bool found = false;
  std::size_t position = 0;
};
ViewerFileList viewer_file_list(AppState& state, const std::string& open_id);

// Moves the viewer `step` places through its list, never past either end.
void viewer_step(AppState& state, std::int64_t step);
// Opens the first (or last) file of the view, sidecars included.
void viewer_go_to_end(AppState& state, bool last);
// Closes the viewer: the player stops, a copy-area selection ends, and the file becomes the
// one the grid and list bring into view.
void close_viewer_pane(AppState& state, ViewerHost& host);
// Moves to the next file of the list (or the one before when it was the last) that is
// neither this file nor its stacked partner, closing the viewer when none is left; only
// then are the file and its partner queued for the Trash.
void viewer_recycle_current(AppState& state, ViewerHost& host, const core::MediaFile& file);
// Toggles the file's mark and flashes the result at `now`.
void viewer_toggle_mark(AppState& state, ViewerState& viewer, const core::MediaFile& file, double now);
// A flag (0 pick, 1 reject, 2 none) or a rating (0 to 5) for a photo, flashed at `now`;
// with auto-advance on, the viewer then moves on.
void viewer_set_flag_or_rating(AppState& state, ViewerState& viewer, const core::MediaFile& file, bool rating,
                               std::uint8_t value, double now);

enum class ViewerZoomCommand : std::uint8_t { in, out, fit, actual_size, toggle, factor };
// Zooms the photo of the stage about the middle of the picture area; nothing unless the
// last frame drew the photo stage. `density` is physical pixels per point.
void viewer_zoom_command(ViewerState& viewer, ViewerZoomCommand command, float density, float factor = 1);

// The viewer's file can be played by its own player: the host says so.
bool viewer_file_playable(ViewerHost& host, const core::MediaFile& file);
// A file the desktop may open with its default application: pictures, videos and sounds.
bool opens_with_default_app(const core::MediaFile& file);

// One key press for the open file; whether it was acted on. `now` is the frame's time and
// `density` physical pixels per point.
bool viewer_handle_key(AppState& state, ViewerState& viewer, ViewerHost& host, const core::MediaFile& file,
                       const kit::KeyEvent& key, double now, float density);

}  // namespace fotarium::app::ui
