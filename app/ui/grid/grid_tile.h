// One tile of the thumbnail grid: the file's picture cropped to fill the tile, the veils
// and rings of hover, rejection, selection and focus, the badges (favourite, upload state,
// mark button, flag, stars, blur hint, camera conversion, length, RAW+JPEG, 360°) and the
// two-line caption. A tile changes nothing itself: it reports what the user did to the
// frame's `GridFrameEvents`, which the grid applies once every tile is drawn.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/widgets/labels.h"
#include "core/catalogue/model.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

// What the tiles of one frame reported; when two tiles fill a slot, the later one wins.
struct GridFrameEvents {
  struct Click {
    std::string file_id;
    bool ctrl = false;
    bool shift = false;
  };
  std::optional<std::string> context_click;
  std::optional<Click> click;
  std::optional<std::string> mark_toggle;
  std::optional<std::string> open;
  std::optional<std::string> drag;
  bool background_click = false;
  std::vector<std::pair<Response, std::string>> tiles;  // in drawing order
};

// The upload state a tile shows: none, uploaded, probably uploaded, needs a place.
enum class UploadBadge : std::uint8_t { none = 0, uploaded = 1, probable = 2, needs_place = 3 };

// What the grid found out about a tile's file before painting it.
struct TileFacts {
  bool selected = false;
  bool paired = false;  // stands for a RAW+JPEG pair
  bool blurry = false;
  UploadBadge upload = UploadBadge::none;
  std::optional<std::string> conversion_label;
};

// The bottom-left badges of a tile, in their order from the left.
enum class TileBadge : std::uint8_t { flag, rating, blurry, conversion };
std::vector<TileBadge> tile_badges(const core::MediaFile& file, const TileFacts& facts);

// The bottom-right badge: its text and whether the glyph goes with it; none for nothing.
struct CornerBadge {
  std::string text;
  Icon icon = no_icon;
  friend bool operator==(const CornerBadge&, const CornerBadge&) = default;
};
std::optional<CornerBadge> tile_corner_badge(const core::MediaFile& file, bool paired);
// A video's length in whole seconds: "m:ss" below an hour, "h:mm:ss" from then on; none
// when the duration is missing, not above 0 or not a number (an infinite one counts as 0).
std::optional<std::string> video_length_text(std::optional<double> duration);
// The placeholder's label: the extension without leading dots, in upper case.
std::string placeholder_label(std::string_view extension);
// The caption's second line: size, "  ·  " and the capture date, else the modification date.
std::string tile_detail_text(const core::MediaFile& file);
// The veil over a rejected file: the background with every channel scaled by 0.55.
Color reject_veil(Color background);
// Where the upload disc sits: beside the favourite star when there is one.
Vec2 upload_badge_center(Vec2 tile_origin, bool favorite);

inline constexpr const char* mark_button_tooltip = "Mark (M): marked files can be used together for a reel or an upload";

// The picture rectangles of tiles of uploaded files drawn in the current frame, for telling
// whether files dropped on the window landed on one; shared with the window's drop
// handling under its own lock.
class UploadedTileRegistry {
 public:
  void add(std::uint64_t frame, const Rect& picture, const std::string& path);
  // The path of the uploaded tile under `pos`, from a frame at most two before `frame`.
  std::optional<std::string> at(Vec2 pos, std::uint64_t frame) const;

 private:
  mutable std::mutex mutex_;
  std::uint64_t frame_ = 0;
  std::vector<std::pair<Rect, std::string>> entries_;
};
UploadedTileRegistry& uploaded_tile_registry();

// Paints the tile of `file` whose picture fills `picture` (caption below it), clipped to the
// tile grown by 6 points so that its rings show, and reports its events. `visible` is the
// scroll area's visible part on screen.
void grid_tile(Ui& ui, AppState& state, const core::MediaFile& file, const TileFacts& facts, const Rect& picture,
               const Rect& visible, GridFrameEvents& events);

}  // namespace fotarium::app::ui
