// What the open viewer keeps between frames, one per window: the file its zoom and look
// belong to, the flash over the picture, the stage's gesture memory, the zoom and what the
// last frame showed of the photo.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/cull/photo_stage.h"
#include "app/cull/stage_flash.h"
#include "app/state/thumbnails.h"
#include "app/ui/kit/color.h"
#include "app/ui/kit/geometry.h"
#include "app/ui/panorama/look.h"
#include "app/ui/viewer/zoom.h"
#include "app/ui/widgets/icons.h"

namespace fotarium::app::ui {

using cull::StageFlash;

// How far the current photo has arrived on screen.
inline constexpr std::uint8_t viewer_loaded_nothing = 0, viewer_loaded_screen = 1, viewer_loaded_full = 2,
                              viewer_not_a_photo = 255;

struct ViewerState {
  std::optional<std::string> file_id;
  std::optional<StageFlash> flash;
  cull::SwipeState stage_memory;  // the photo stage's gestures
  ViewZoom zoom;
  TextureHandle texture;
  bool stage_shown = false;
  kit::Rect picture_rect{0, 0, 0, 0};
  kit::Vec2 picture_size{0, 0};
  float fit_scale = 0;
  LookAngles look;
  bool flat = false;
  std::uint8_t loaded = viewer_not_a_photo;
};

// A new file in the viewer: the zoom fits again and nothing of it is loaded; the look, the
// flat choice and the flash carry over.
void viewer_state_follow(ViewerState& viewer, const std::string& file_id);

}  // namespace fotarium::app::ui
