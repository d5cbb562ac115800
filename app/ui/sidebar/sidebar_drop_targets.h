// Where files and folders dropped on the sidebar go: every frame the sidebar records the
// rectangles of its drop targets (the "Projects" header, manual virtual folders, folders on
// disk) in drawing order, and the window's drop handling looks up the one under a point.
//
// The list is kept with the number of the frame that drew it and is read in that frame and
// the next one: drops are handled at the start of a frame, before the sidebar of that frame
// is drawn, so they see what was on screen when the user let go. A frame without a sidebar
// records nothing, and one frame later no list is left.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/ui/kit/context.h"

namespace fotarium::app::ui {

struct SidebarDropTarget {
  enum class Kind : std::uint8_t { projects_header, virtual_folder, disk_folder };
  Kind kind = Kind::projects_header;
  kit::Rect rect;    // screen points
  std::string text;  // the folder id of a virtual folder, the absolute path of a folder on disk
  friend bool operator==(const SidebarDropTarget& a, const SidebarDropTarget& b) {
    return a.kind == b.kind && a.text == b.text && a.rect.Min.x == b.rect.Min.x && a.rect.Min.y == b.rect.Min.y &&
           a.rect.Max.x == b.rect.Max.x && a.rect.Max.y == b.rect.Max.y;
  }
};

// A row of the folders panel that takes drops: a manual virtual folder, as the panel drew it.
struct ManualFolderRow {
  kit::Rect rect;
  std::string folder_id;
};

SidebarDropTarget projects_header_target(const kit::Rect& rect);
SidebarDropTarget virtual_folder_target(const kit::Rect& rect, std::string folder_id);
SidebarDropTarget disk_folder_target(const kit::Rect& rect, std::string path);

// Records the sidebar's list of this frame, replacing any earlier one.
void sidebar_drop_targets_record(kit::Context& ctx, std::vector<SidebarDropTarget> targets);
// The list recorded in this frame or, before the sidebar has been drawn, in the frame before;
// none when neither drew a sidebar.
const std::vector<SidebarDropTarget>* sidebar_drop_targets(kit::Context& ctx);
// The target whose rectangle holds `point` (the last one drawn where rectangles overlap), or
// none.
std::optional<SidebarDropTarget> sidebar_drop_target_at(kit::Context& ctx, kit::Vec2 point);
// The rectangle of the target under the pointer, or none (also when the pointer is unknown).
std::optional<kit::Rect> sidebar_drop_target_rect_at(kit::Context& ctx);

}  // namespace fotarium::app::ui
