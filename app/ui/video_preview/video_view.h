// The viewer's video view: the picture (or "Loading the video…", or why it can't play)
// with its play overlay and swipe, and the control strip below it: play or pause, the
// elapsed and total time, the scrub bar and the sound switch.
#pragma once

#include <string>

#include "app/state/app_state.h"
#include "app/ui/kit/context.h"

namespace fotarium::app::ui {

// The picture area: the player's rectangle without the strip's 52 points.
kit::Rect video_picture_area(const kit::Rect& rect);
// The picture fitted into the picture area inset by 16, centred; the whole inset area
// when the aspect is not a positive number.
kit::Rect video_fitted_rect(const kit::Rect& picture_area, float aspect);

// Opens the file when it is not the open one, shows its newest frame and handles the
// pointer, once per frame on the window's thread. The step asks the viewer to move to the
// previous (−1) or next (+1) file after a swipe; 0 otherwise.
int viewer_video_show(kit::Ui& ui, AppState& state, const std::string& path, const kit::Rect& rect);

}  // namespace fotarium::app::ui
