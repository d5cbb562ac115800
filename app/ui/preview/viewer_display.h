// What the viewer shows in its picture area for the open file, and which pictures it asks
// the loader to prepare: a photo on the photo stage, a 360° photo looked around in, a video
// in the viewer's own player, or the thumbnail of any other file (with a play button for a
// video the player does not take). Decoding happens on the loader's threads; nothing here
// waits for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/state/thumbnails.h"
#include "app/ui/kit/context.h"
#include "app/ui/preview/viewer_bar.h"
#include "app/ui/preview/viewer_host.h"
#include "app/ui/preview/viewer_keys.h"
#include "core/catalogue/model.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

struct ViewerState;
class ViewerHost;

// What the bar reported for one item: its response and, for the stars, a new rating.
struct ViewerBarResponse {
  kit::Response response;
  std::optional<std::uint8_t> rating;
};

// A picture the loader holds: tag 1 screen-sized, 2 full resolution.
struct ViewerPicture {
  TextureHandle texture;
  Vec2 size{0, 0};
  std::uint8_t tag = 0;
};

// One entry of the loader's wanted list.
struct ViewerRequest {
  core::MediaFile file;
  std::uint8_t tag = 1;
};

// What the photo stage was asked to draw, and what it reported.
struct StageCall {
  Rect area;
  std::optional<core::MediaFile> previous, next;
  core::MediaFile file;
};
struct StageShown {
  std::int8_t step = 0;
  TextureHandle texture;
  Vec2 size{0, 0};
  float fit_scale = 0;
  std::uint8_t loaded = 0;
  bool full_wanted = false;
};

// The loader and the photo stage as the viewer uses them.
class ViewerPictures {
 public:
  virtual ~ViewerPictures() = default;
  // The prepared picture of the file, full resolution preferred.
  virtual std::optional<ViewerPicture> lookup(const core::MediaFile& file) = 0;
  virtual StageShown show_photo(Ui& ui, AppState& state, ViewerState& viewer, const StageCall& call) = 0;
  // Replaces the wanted list; `screen_size` is the long edge of screen-sized pictures.
  virtual void request(const std::vector<ViewerRequest>& wanted, std::uint32_t screen_size) = 0;
  // The display's largest texture side.
  virtual std::uint32_t max_texture_side() = 0;
  // Takes what the loader's threads have finished; once per frame before the rest.
  virtual void begin_frame() {}
  // Draws the floating bar of these groups, centred on `viewer` with its bottom 14 points
  // above it; the responses in item order, groups one after another.
  virtual std::vector<ViewerBarResponse> bar(Ui& ui, const Rect& viewer, const std::vector<ViewerBarGroup>& groups) = 0;
  // The bar's width for these groups; 0 when not known.
  virtual float bar_width(Ui& ui, const std::vector<ViewerBarGroup>& groups) { return (void)ui, (void)groups, 0.f; }
  // Paints the flash over the picture area while it is fresh.
  virtual void paint_flash(Ui& ui, const Rect& picture, const std::optional<StageFlash>& flash) = 0;
};

// The long edge of screen-sized pictures: a multiple of 256 covering the larger of the
// viewer's width and the picture area's height in pixels, at most the texture limit.
std::uint32_t viewer_screen_size(float density, float viewer_width, float picture_height,
                                 std::uint32_t max_texture_side);

// The open file's own requests: the look-around view wants both sizes, the stage the
// screen size and the full resolution only when it asks for it; other files nothing.
enum class ViewerShows : std::uint8_t { stage, look_around, player, thumbnail };
std::vector<ViewerRequest> viewer_file_requests(const core::MediaFile& file, ViewerShows shows, bool full_wanted);
// Appends the neighbours worth preparing, screen-sized: the next photo, the previous one,
// then the photo two places after the open file in the viewer's list.
void append_neighbour_requests(AppState& state, std::vector<ViewerRequest>& requests,
                               const std::optional<core::MediaFile>& previous,
                               const std::optional<core::MediaFile>& next, const ViewerFileList& list);

// A drag over a thumbnail ended with (dx, dy) since the press: +1 (to the left), -1 (to the
// right) or 0 when it was short or more vertical than 1.5 : 1.
int viewer_swipe_step(Vec2 drag);

// The 360° photo's look button: where it sits for the viewer rectangle and picture area.
Rect viewer_look_button_rect(const Rect& viewer, const Rect& picture);

// Draws the picture area for the file and hands the loader its wanted list. `step` takes a
// navigation step asked for by a swipe or the player.
struct ViewerDisplayInputs {
  Rect viewer;   // R
  Rect picture;  // P
  const core::MediaFile* file = nullptr;
  std::optional<core::MediaFile> previous, next;
  const ViewerFileList* list = nullptr;
  bool copy_requested = false;
};
void viewer_picture_display(Ui& ui, AppState& state, ViewerState& viewer, ViewerHost& host, ViewerPictures& pictures,
                            const ViewerDisplayInputs& in, int& step);

}  // namespace fotarium::app::ui
