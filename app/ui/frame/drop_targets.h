// The places of the sidebar that take dropped files: the Projects header, the virtual
// folder rows and the folders on disk. The sidebar lists them each frame in the toolkit's
// kept memory while it draws; the window's drop handling looks up the one under the pointer
// in the next frame, before the sidebar is drawn again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/kit/context.h"

namespace fotarium::app::ui {

struct SidebarDropTarget {
  enum class Kind : std::uint8_t { projects_header, virtual_folder, disk_folder };
  Kind kind = Kind::projects_header;
  kit::Rect rect;
  std::string folder_id;  // a virtual folder's id
  std::string path;       // a folder on disk: its absolute path
};

struct SidebarDropTargets {
  std::uint64_t frame = 0;  // the frame that listed them
  std::vector<SidebarDropTarget> targets;
};

kit::Id sidebar_drop_targets_id();
// Starts this frame's list: the sidebar calls it before its first target.
void sidebar_drop_targets_begin(kit::Context& ctx);
void sidebar_drop_target_add(kit::Context& ctx, SidebarDropTarget target);
// The target whose rectangle holds `point`, from the list of this frame or the one before
// (the last one listed wins where rectangles overlap); none when the sidebar was not drawn.
std::optional<SidebarDropTarget> sidebar_drop_target_at(kit::Context& ctx, kit::Vec2 point);
// The rectangle of the target under the pointer.
std::optional<kit::Rect> sidebar_drop_target_rect_at(kit::Context& ctx);

}  // namespace fotarium::app::ui
