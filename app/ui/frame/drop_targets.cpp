#include "app/ui/frame/drop_targets.h"

namespace fotarium::app::ui {

kit::Id sidebar_drop_targets_id() { return kit::id_combine(0, "sidebar-drop-targets"); }

void sidebar_drop_targets_begin(kit::Context& ctx) {
  SidebarDropTargets& list = ctx.memory().kept<SidebarDropTargets>(sidebar_drop_targets_id());
  list.frame = ctx.frame_number();
  list.targets.clear();
}

void sidebar_drop_target_add(kit::Context& ctx, SidebarDropTarget target) {
  SidebarDropTargets& list = ctx.memory().kept<SidebarDropTargets>(sidebar_drop_targets_id());
  if (list.frame != ctx.frame_number()) {
    list.frame = ctx.frame_number();
    list.targets.clear();
  }
  list.targets.push_back(std::move(target));
}

std::optional<SidebarDropTarget> sidebar_drop_target_at(kit::Context& ctx, kit::Vec2 point) {
  const SidebarDropTargets* list = ctx.memory().find_kept<SidebarDropTargets>(sidebar_drop_targets_id());
  if (!list || list->frame + 1 < ctx.frame_number()) return std::nullopt;
  for (auto it = list->targets.rbegin(); it != list->targets.rend(); ++it)
    if (it->rect.Contains(point)) return *it;
  return std::nullopt;
}

std::optional<kit::Rect> sidebar_drop_target_rect_at(kit::Context& ctx) {
  const kit::PointerState& pointer = ctx.interaction().pointer();
  if (!pointer.known) return std::nullopt;
  std::optional<SidebarDropTarget> target = sidebar_drop_target_at(ctx, pointer.pos);
  if (!target) return std::nullopt;
  return target->rect;
}

}  // namespace fotarium::app::ui
