#include "app/ui/sidebar/sidebar_drop_targets.h"

#include <utility>

namespace fotarium::app::ui {

namespace {

struct RecordedTargets {
  std::uint64_t frame = 0;
  bool recorded = false;
  std::vector<SidebarDropTarget> targets;
};

constexpr kit::Id kTargetsKey = kit::id_combine(0, std::string_view("sidebar-drop-targets"));

}  // namespace

SidebarDropTarget projects_header_target(const kit::Rect& rect) {
  return SidebarDropTarget{SidebarDropTarget::Kind::projects_header, rect, {}};
}

SidebarDropTarget virtual_folder_target(const kit::Rect& rect, std::string folder_id) {
  return SidebarDropTarget{SidebarDropTarget::Kind::virtual_folder, rect, std::move(folder_id)};
}

SidebarDropTarget disk_folder_target(const kit::Rect& rect, std::string path) {
  return SidebarDropTarget{SidebarDropTarget::Kind::disk_folder, rect, std::move(path)};
}

void sidebar_drop_targets_record(kit::Context& ctx, std::vector<SidebarDropTarget> targets) {
  RecordedTargets& slot = ctx.memory().kept<RecordedTargets>(kTargetsKey);
  slot.frame = ctx.frame_number();
  slot.recorded = true;
  slot.targets = std::move(targets);
}

const std::vector<SidebarDropTarget>* sidebar_drop_targets(kit::Context& ctx) {
  RecordedTargets* slot = ctx.memory().find_kept<RecordedTargets>(kTargetsKey);
  if (!slot || !slot->recorded) return nullptr;
  std::uint64_t now = ctx.frame_number();
  if (slot->frame != now && slot->frame + 1 != now) return nullptr;
  return &slot->targets;
}

std::optional<SidebarDropTarget> sidebar_drop_target_at(kit::Context& ctx, kit::Vec2 point) {
  const std::vector<SidebarDropTarget>* targets = sidebar_drop_targets(ctx);
  if (!targets) return std::nullopt;
  for (auto it = targets->rbegin(); it != targets->rend(); ++it) {
    if (it->rect.Contains(point)) return *it;
  }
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
