// The viewer's floating bottom bar as items: built anew every frame from the open file and
// the viewer's state, drawn by the stage bar, and the actions its clicks ask for. Also the
// flash a mark change shows, and the information panel's shown state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/cull/stage_flash.h"
#include "app/ui/kit/color.h"
#include "app/ui/widgets/icons.h"
#include "core/catalogue/model.h"
#include "core/service_site.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

struct ViewerState;
using cull::StageFlash;

// What a click on an item of the bar does.
enum class ViewerBarAction : std::uint8_t {
  none, previous, next, pick, reject, rating, mark, fit, actual_size, send_size_menu, edit_video,
  open_default, watermark, recycle, info, show_in_file_manager, more_menu
};

struct ViewerBarItem {
  enum class Kind : std::uint8_t { icon_button, labelled, text, stars, mark };
  Kind kind = Kind::icon_button;
  std::string label;  // a labelled button's or mark toggle's label; the text of a text item
  std::string tooltip;
  Icon icon = no_icon;
  // Labelled buttons: 0 the icon in the text colour, 1 in `color`, 2 no icon.
  std::uint8_t icon_coloring = 0;
  kit::Color color = kit::rgba(255, 255, 255, 255);
  bool active = false;
  bool enabled = true;
  std::uint8_t rating = 0;  // stars
  bool marked = false;      // mark toggle
  ViewerBarAction action = ViewerBarAction::none;
};
using ViewerBarGroup = std::vector<ViewerBarItem>;

// What the bar is built from.
struct ViewerBarFacts {
  core::MediaFile file;
  std::optional<std::size_t> position;  // 0-based, when the viewer's list holds the file
  std::size_t count = 0;
  bool has_previous = false;
  bool has_next = false;
  bool playable = false;  // the viewer's own player plays the file
  bool info_shown = true;
  float width = 0;  // the viewer's width in points
  // The stage's zoom of the photo: whether it counts as fitted, and the effective zoom.
  bool fitted = true;
  float effective_zoom = 1;
  std::string service_domain = std::string(core::service_site_name);
};

inline constexpr float viewer_bar_wide = 980;

std::vector<ViewerBarGroup> viewer_bar_groups(const ViewerBarFacts& facts);

// "{n} of {count}" with digit grouping, empty when the list does not hold the file.
std::string viewer_position_text(std::optional<std::size_t> position, std::size_t count);

// The photo's zoom as the bar reads it, from the stage's fit scale and the viewer's zoom.
struct BarZoom {
  bool fitted = true;
  float effective = 1;
};
BarZoom viewer_bar_zoom(bool zoom_fitted, float factor, float fit_scale);

// The flash of a mark change: "Marked" or "Unmarked" at `now`.
cull::StageFlash mark_flash(bool marked, double now);


}  // namespace fotarium::app::ui
