// The viewer's frame as the library window runs it while a file is open: the per-window
// state kept across frames with the loader, the key presses the frame took out of its input,
// the pane, and the step or close the pane asked for.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/ui/kit/context.h"
#include "app/ui/kit/input.h"
#include "app/ui/preview/viewer_display.h"
#include "app/ui/preview/viewer_host.h"
#include "app/ui/preview/viewer_state.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

// What the window keeps while the viewer is in use: its state and the pictures' source.
struct ViewerCell {
  ViewerState viewer;
  std::unique_ptr<ViewerPictures> pictures;
  bool open = false;  // the last viewer frame ran with a file open
};

// The window's cell, created on first use.
ViewerCell& viewer_cell(kit::Context& ctx, AppState& state, ViewerHost& host);
// The window's cell when it was made.
ViewerCell* find_viewer_cell(kit::Context& ctx);

// The pictures' source of the viewer: the loader, the photo stage and its bar.
std::unique_ptr<ViewerPictures> make_viewer_pictures(AppState& state, ViewerHost& host);

// One frame of the open viewer of `file_id` in `rect` (the window's content less the
// information panel's current width): runs `keys` in order (stopping once the viewer has
// closed or its file is gone), draws the pane, then applies its step or close.
void viewer_frame(kit::Context& ctx, AppState& state, ViewerHost& host, const std::string& file_id, const Rect& rect,
                  const std::vector<kit::KeyEvent>& keys, bool copy_requested);

// Once per frame whatever the screen: when the viewer was closed by something that does not
// know it (Escape in the frame's shortcuts, a sheet, a script), its player is stopped and a
// copy-area selection ends.
void viewer_closed_upkeep(kit::Context& ctx, const AppState& state, ViewerHost& host);

}  // namespace fotarium::app::ui
