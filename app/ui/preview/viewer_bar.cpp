#include "app/ui/preview/viewer_bar.h"

#include <algorithm>
#include <cmath>

#include "app/state/app_state.h"
#include "app/state/saving.h"
#include "app/ui/preview/viewer_state.h"
#include "core/text/numbers.h"

namespace fotarium::app::ui {

namespace {

constexpr kit::Color white = kit::rgba(255, 255, 255, 255);
constexpr kit::Color danger = kit::rgba(255, 107, 94, 255);

ViewerBarItem icon_button(std::string tooltip, Icon icon, bool enabled, ViewerBarAction action) {
  ViewerBarItem item;
  item.kind = ViewerBarItem::Kind::icon_button;
  item.tooltip = std::move(tooltip);
  item.icon = icon;
  item.enabled = enabled;
  item.action = action;
  return item;
}

ViewerBarItem labelled(std::string label, std::string tooltip, Icon icon, ViewerBarAction action,
                       std::uint8_t coloring = 0, kit::Color color = white, bool active = false) {
  ViewerBarItem item;
  item.kind = ViewerBarItem::Kind::labelled;
  item.label = std::move(label);
  item.tooltip = std::move(tooltip);
  item.icon = icon;
  item.icon_coloring = coloring;
  item.color = color;
  item.active = active;
  item.action = action;
  return item;
}

ViewerBarItem text_item(std::string text) {
  ViewerBarItem item;
  item.kind = ViewerBarItem::Kind::text;
  item.label = std::move(text);
  return item;
}

}  // namespace

std::string viewer_position_text(std::optional<std::size_t> position, std::size_t count) {
  if (!position) return {};
  return core::format_integer_grouped(static_cast<std::int64_t>(*position) + 1) + " of " +
         core::format_integer_grouped(static_cast<std::int64_t>(count));
}

BarZoom viewer_bar_zoom(bool zoom_fitted, float factor, float fit_scale) {
  if (zoom_fitted) return {true, fit_scale};
  const float effective = std::clamp(factor, std::min(fit_scale, 1.f), 8.f);
  return {std::abs(effective - fit_scale) <= std::max(0.01f * fit_scale, 0.002f), effective};
}

std::vector<ViewerBarGroup> viewer_bar_groups(const ViewerBarFacts& f) {
  const bool wide = f.width >= viewer_bar_wide;
  auto wide_only = [wide](const char* label) { return wide ? std::string(label) : std::string(); };
  const bool photo = f.file.kind == core::MediaKind::Image;
  const bool video = f.file.kind == core::MediaKind::Video;
  std::vector<ViewerBarGroup> groups;

  groups.push_back({icon_button("Previous (←)", 17, f.has_previous, ViewerBarAction::previous),
                    text_item(viewer_position_text(f.position, f.count)),
                    icon_button("Next (→)", 15, f.has_next, ViewerBarAction::next)});

  if (photo) {
    const bool picked = f.file.flag == core::Flag::Pick;
    const bool rejected = f.file.flag == core::Flag::Reject;
    groups.push_back({labelled(wide_only("Pick"), "Pick (P). U clears the flag", 9, ViewerBarAction::pick, 1,
                               picked ? kit::rgba(50, 215, 75, 255) : white, picked),
                      labelled(wide_only("Reject"), "Reject (X)", 10, ViewerBarAction::reject, 1,
                               rejected ? danger : white, rejected)});
    ViewerBarItem stars;
    stars.kind = ViewerBarItem::Kind::stars;
    stars.rating = f.file.rating.value_or(0);
    stars.action = ViewerBarAction::rating;
    groups.push_back({stars});
  }

  ViewerBarItem mark;
  mark.kind = ViewerBarItem::Kind::mark;
  mark.marked = f.file.marked;
  mark.label = f.file.marked ? "Marked" : "Mark";
  mark.tooltip = f.file.marked ? "Marked: tap to unmark (M)"
                               : "Mark (M): marked files can be used together when you create or add on " +
                                     f.service_domain;
  mark.action = ViewerBarAction::mark;
  groups.push_back({mark});

  if (photo) {
    ViewerBarGroup zoom;
    zoom.push_back(labelled("Fit", "Fit in Window (Ctrl+0)", no_icon, ViewerBarAction::fit, 2, white, f.fitted));
    const bool actual = std::abs(f.effective_zoom - 1) <= 0.01f;
    if (!f.fitted && !actual) {
      zoom.push_back(text_item(std::to_string(static_cast<long>(std::lround(f.effective_zoom * 100))) + " %"));
    }
    zoom.push_back(labelled("100 %", "Actual size: one photo pixel per screen pixel (Ctrl+9, or double-click)",
                            no_icon, ViewerBarAction::actual_size, 2, white, actual));
    groups.push_back(std::move(zoom));
  } else if (video && f.playable) {
    groups.push_back(
        {labelled(wide_only("Make Smaller"), "Make Smaller to Send: a copy small enough for Discord, email or WhatsApp",
                  24, ViewerBarAction::send_size_menu),
         labelled("Edit Video", "Close the viewer and start a new edit with this video: cut, change speed, export (E)",
                  57, ViewerBarAction::edit_video)});
  } else if (video) {
    groups.push_back({labelled("Play", "Play in the default player (Enter)", 27, ViewerBarAction::open_default)});
  } else {
    // Only pictures, videos and sounds go to the desktop's default application: a document
    // or an unknown file may be a script or a launcher.
    ViewerBarItem open = labelled("Open", "Open with the default app (Enter)", 47, ViewerBarAction::open_default);
    open.enabled = f.file.kind == core::MediaKind::Audio;
    groups.push_back({open});
  }

  if (photo || video) {
    groups.push_back({labelled(wide_only("Watermark"), "Add a watermark to a copy of this file", 57,
                               ViewerBarAction::watermark)});
  }
  groups.push_back({labelled(wide_only("Delete"), "Move to Trash (Delete). Ctrl+Z puts it back.", 25,
                             ViewerBarAction::recycle, 1, danger)});
  groups.push_back({labelled(wide_only("Info"),
                             f.info_shown ? "Hide the info panel (I or Ctrl+I)" : "Show the info panel (I or Ctrl+I)",
                             44, ViewerBarAction::info, 0, white, f.info_shown),
                    icon_button("Show in File Manager", 2, true, ViewerBarAction::show_in_file_manager)});
  groups.push_back({icon_button("More", 19, true, ViewerBarAction::more_menu)});
  return groups;
}

cull::StageFlash mark_flash(bool marked, double now) {
  cull::StageFlash flash;
  flash.text = marked ? "Marked" : "Unmarked";
  flash.time = now;
  flash.color = kit::rgba(201, 155, 242, 255);
  flash.icon = 35;
  return flash;
}

}  // namespace fotarium::app::ui
