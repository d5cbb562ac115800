// The viewer's pane: one file of the view at full window size with its top bar (name,
// position, facts, close), the picture area, the floating bottom bar and the information
// panel that slides in from the right. The pane never changes the open file itself: it
// reports a navigation step and a close request, which the caller applies after the frame.
#pragma once

#include <optional>
#include <string>

#include "app/ui/preview/viewer_display.h"
#include "app/ui/preview/viewer_keys.h"

namespace fotarium::app::ui {

struct ViewerPaneInputs {
  Rect central;  // the area the frame gives the viewer, the information panel included
  Rect viewer;   // the central area less the information panel's current width
  core::MediaFile file;
  std::optional<core::MediaFile> previous, next;
  ViewerFileList list;
  bool copy_requested = false;
};

struct ViewerPaneOutputs {
  int step = 0;
  bool close = false;
};

// The picture area within the viewer rectangle: below the top bar, above the bar's band.
Rect viewer_picture_area(const Rect& viewer);

// One frame of the viewer in the frame's areas ("photo-viewer" and the panel's).
void photo_viewer_pane(kit::Context& ctx, AppState& state, ViewerState& viewer, ViewerHost& host,
                       ViewerPictures& pictures, const ViewerPaneInputs& in, ViewerPaneOutputs& out);

// The subtitle under the name: the position in the list, the photo's facts and, while
// nothing of a photo is on screen, "Loading…", joined by three spaces.
std::string viewer_subtitle(AppState& state, const ViewerState& viewer, const core::MediaFile& file,
                            const ViewerFileList& list);

// Carries out a bar item's action for the open file; `rating` is the stars' new value.
void viewer_bar_act(AppState& state, ViewerState& viewer, ViewerHost& host, const core::MediaFile& file,
                    ViewerBarAction action, std::uint8_t rating, double now, float density, ViewerPaneOutputs& out);

// The information panel's pieces: the hide button (whether it was clicked) and the row that
// shows the file in the file manager, placed by the body under its folder.
bool viewer_info_hide_button(Ui& ui);
void viewer_info_explorer_row(Ui& ui, ViewerHost& host, const core::MediaFile& file);

}  // namespace fotarium::app::ui
