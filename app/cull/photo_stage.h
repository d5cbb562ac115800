// The interactive picture area shared by the culling view and the photo viewer: the
// photo drawn at its zoom, wheel and click zoom, drag to pan, sideways swipes to the
// neighbouring photos with a short settle, and a spinner or a failure card while there
// is no picture. The stage keeps nothing itself: the zoom and the swipe belong to the
// caller, which passes them in every frame and moves on when a swipe reports a step.
#pragma once

#include <cstdint>
#include <optional>

#include "app/cull/photo_loader.h"
#include "app/state/thumbnails.h"
#include "app/ui/kit/context.h"
#include "app/ui/viewer/zoom.h"
#include "core/catalogue/model.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::cull {

namespace kit = ui::kit;

using ui::ViewZoom;
// The quality of what a stage drew is the loader's.
using StageQuality = Quality;

// Kept by the caller between frames, one per stage.
struct SwipeState {
  float offset = 0;                     // points; where the settle animation starts
  std::optional<double> settle_start;   // toolkit clock seconds; none while no animation runs
  kit::Vec2 drag{0, 0};                 // pointer movement since the drag started
  bool swiping = false;                 // the current drag is a swipe, not a pan
  // The toolkit reports that a drag is going on, not where it started: the stage follows
  // the pointer itself, and notes its clicks to tell a double click.
  bool dragging = false;
  kit::Vec2 pointer{0, 0};
  float travel = 0;  // points the pointer moved during the press
  double last_click = -1e9;
};

struct StageRequest {
  kit::Rect rect;
  const core::MediaFile* previous = nullptr;
  const core::MediaFile* next = nullptr;
  kit::Id id = 0;
  const core::MediaFile* file = nullptr;
  kit::Color background = kit::rgba(14, 14, 16, 255);
  bool dark = true;
  bool swipe = true;
  bool tap_zoom = false;
  bool double_click_zoom = true;
};

struct StageOutput {
  kit::Rect picture_rect;
  kit::Vec2 picture_size{0, 0};
  kit::Vec2 texture_size{0, 0};
  kit::Response response;
  int swipe_step = 0;
  float fit_scale = 1;
  // What was drawn: the 512 thumbnail (or nothing), the display-size or the full-size decode.
  Quality source_quality = Quality::Thumbnail;
  bool wants_full = false;
  bool view_changed = false;
};

// A picture the stage can draw, with its size in pixels.
struct StageTexture {
  TextureHandle texture;
  float width = 0;
  float height = 0;
  Quality quality = Quality::Thumbnail;
};

// Where the stage finds pictures: the photo loader's decodes and the thumbnail cache.
// Tests and other callers can hand in their own.
class StagePictures {
 public:
  virtual ~StagePictures() = default;
  // The decoded picture of the file (the full-size one when both are there), or none.
  virtual std::optional<StageTexture> decoded(const core::MediaFile& file) = 0;
  // True when decoding the file at that quality failed.
  virtual bool failed(const core::MediaFile& file, Quality quality) = 0;
  // The photo's size in pixels as the loader knows it, or none.
  virtual std::optional<kit::Vec2> photo_size(const core::MediaFile& file) = 0;
  // The file's 512 thumbnail, or none while it is being made.
  virtual std::optional<StageTexture> thumbnail(const core::MediaFile& file) = 0;
};

// Draws the stage for one frame. GUI thread only.
StageOutput photo_stage(kit::Ui& ui, StagePictures& pictures, ViewZoom& view, SwipeState& swipe,
                        const StageRequest& request);
// The same with the photo loader and the application state's thumbnails as the source.
StageOutput photo_stage(kit::Ui& ui, AppState& state, PhotoLoader& loader, ViewZoom& view, SwipeState& swipe,
                        const StageRequest& request);

// --- The arithmetic behind the stage, without a window ---

// Per axis 0.5 when the displayed size fits the stage (half a point of slack), else the
// centre kept so that nothing beside the picture shows.
kit::Vec2 clamp_view_centre(float cx, float cy, float dw, float dh, float aw, float ah);
// This frame's wheel movement without Ctrl or Command, in points (lines 50, pages 400).
kit::Vec2 plain_wheel_delta(kit::Context& ctx);

enum class ZoomDirection : std::uint8_t { in, out };
// The next zoom stop from `current` for the zoom keys and buttons.
float zoom_ladder_step(float current, float fit, ZoomDirection direction);

// The size a picture is fitted by: the loader's size, else the texture's, else 4 × 3.
kit::Vec2 stage_picture_size(std::optional<kit::Vec2> loader_size, std::optional<kit::Vec2> texture_size);
// The zoom factor a plain wheel movement of dy points asks for (away from the user zooms in).
float wheel_zoom_factor(float dy);
// Where a click or tap takes the zoom: back to fit when zoomed, else actual size (or 2 when
// fitting already shows actual size).
float zoom_toggle_target(float current, float fit);

// What letting go of a swipe does.
struct SwipeRelease {
  int step = 0;      // +1 next, -1 previous, 0 spring back
  float offset = 0;  // where the settle animation starts
};
SwipeRelease swipe_release(kit::Vec2 drag, float stage_width, bool has_previous, bool has_next);
// The picture's sideways shift this frame (points), and whether the settle still runs.
struct SwipeShift {
  float shift = 0;
  bool animating = false;
};
SwipeShift swipe_shift(const SwipeState& swipe, double now, bool has_previous, bool has_next);
// True when the picture is drawn so far beyond its display-size decode that the full-size
// decode should be loaded.
bool stage_wants_full(Quality quality, bool full_failed, float texture_width, float picture_width,
                      float effective_zoom);

}  // namespace fotarium::app::cull
