#include "app/ui/frame/window_drops.h"

#include <filesystem>
#include <system_error>

#include "app/state/app_state.h"
#include "app/state/file_job_results.h"
#include "app/state/projects.h"
#include "app/state/transfers.h"
#include "app/state/view_cache.h"
#include "app/ui/frame/frame_job_results.h"
#include "app/ui/theme.h"
#include "app/ui/widgets/labels.h"
#include "core/service_site.h"

namespace fotarium::app::ui {

namespace {

// The add icon of the icon table.
constexpr Icon kAddIcon = 18;

bool is_folder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(std::filesystem::path(path), error) && !error;
}

std::vector<std::filesystem::path> as_paths(const std::vector<std::string>& paths) {
  return {paths.begin(), paths.end()};
}

void service_upload(AppState& state, const std::vector<std::string>& paths, const std::vector<ServiceItem>& items,
                    const WindowDropHooks& hooks) {
  std::string site(core::service_site_name);
  if (items.empty() || !hooks.page_kind_known || !hooks.page_kind_known(items.front().page_kind)) {
    notice_post(state.activities, notice_error("add-to-item", "Couldn’t add them", "not on " + site));
    return;
  }
  std::vector<std::string> ids;
  if (const core::MediaProject* project = current_project(state)) {
    for (const std::string& path : paths)
      for (const core::MediaFile& file : project->files)
        if (file.path == path) {
          ids.push_back(file.id);
          break;
        }
  }
  if (ids.empty()) {
    notice_post(state.activities,
                notice_error("add-to-item", "Couldn’t add them",
                             "Only photos and videos in your projects can be added to " + site + "."));
    return;
  }
  if (hooks.preset_upload) hooks.preset_upload(items.front().page_kind, items.front().id);
  open_form_sheet(state, upload_form_sheet, std::move(ids));
}

// What the overlay shows after a drop it saw no drag for.
struct RecentDrop {
  kit::DragOver where;
  double until = 0;
};

kit::Id recent_drop_id() { return kit::id_combine(0, "recent-window-drop"); }

std::string folder_name(const AppState& state, const std::string& folder_id) {
  if (const core::MediaProject* project = current_project(state))
    for (const core::VirtualFolder& folder : project->folders)
      if (folder.id == folder_id) return folder.name;
  return {};
}

}  // namespace

void handle_drop(AppState& state, const kit::FileDrop& drop, const std::optional<SidebarDropTarget>& target,
                 const std::optional<ServiceBadge>& badge, const WindowDropHooks& hooks) {
  if (drop.paths.empty()) return;
  std::vector<std::string> folders;
  for (const std::string& path : drop.paths)
    if (is_folder(path)) folders.push_back(path);
  bool projects_header = target && target->kind == SidebarDropTarget::Kind::projects_header;
  if (!folders.empty() && (!current_project(state) || projects_header)) {
    for (const std::string& folder : folders) {
      auto added = add_project_folder(state, folder);
      if (!added) notice_post(state.activities, notice_error("add-project", "Couldn’t add the project", added.error()));
    }
    return;
  }
  bool move = drop.modifiers.shift;
  if (target && target->kind == SidebarDropTarget::Kind::virtual_folder) {
    if (hooks.drop_files_on_folder) hooks.drop_files_on_folder(state, target->text, drop.paths);
    return;
  }
  if (target && target->kind == SidebarDropTarget::Kind::disk_folder) {
    start_copy_or_move(state, as_paths(drop.paths), target->text, move);
    return;
  }
  if (!target && badge) {
    service_upload(state, drop.paths, badge->items, hooks);
    return;
  }
  if (const core::MediaProject* project = current_project(state)) {
    std::filesystem::path destination = project->path;
    start_copy_or_move(state, as_paths(drop.paths), destination, move);
  }
}

void handle_window_drops(AppState& state, kit::Context& ctx, const WindowDropHooks& hooks) {
  std::vector<kit::FileDrop> drops = ctx.input().drops;
  for (const kit::FileDrop& drop : drops) {
    std::optional<SidebarDropTarget> target;
    std::optional<ServiceBadge> badge;
    if (drop.pos_known) {
      target = sidebar_drop_target_at(ctx, drop.pos);
      if (!target && hooks.service_badge_at) badge = hooks.service_badge_at(ctx, drop.pos);
    }
    // The overlay stays a moment at the drop: it is all a user sees of it where the
    // system told the window nothing while the files were dragged.
    RecentDrop& recent = ctx.memory().kept<RecentDrop>(recent_drop_id());
    recent.where = kit::DragOver{drop.pos, drop.pos_known, drop.modifiers.shift};
    recent.until = ctx.time() + drop_overlay_linger;
    ctx.repaint_after(drop_overlay_linger);
    handle_drop(state, drop, target, badge, hooks);
  }
}

std::string drop_overlay_label(AppState& state, const std::optional<SidebarDropTarget>& target,
                               const std::optional<ServiceBadge>& badge, bool move) {
  std::string verb = move ? "Move to " : "Copy to ";
  if (target) {
    switch (target->kind) {
      case SidebarDropTarget::Kind::disk_folder:
        return verb + disk_folder_label(state, target->text);
      case SidebarDropTarget::Kind::virtual_folder:
        return "Add to " + folder_name(state, target->text);
      case SidebarDropTarget::Kind::projects_header:
        return "Add as a project";
    }
  }
  if (badge && !badge->items.empty()) {
    std::string site(core::service_site_name);
    const std::string& title = badge->items.front().title;
    std::string name = title.empty() ? "its item" : "“" + title + "”";
    if (badge->items.size() == 1) return "Add to " + name + " on " + site;
    return "Add to " + name + " (or another of its " + std::to_string(badge->items.size()) + " items) on " + site;
  }
  if (const core::MediaProject* project = current_project(state)) return verb + disk_folder_label(state, project->path);
  return "Add as a project";
}

void drop_overlay(AppState& state, kit::Context& ctx, const WindowDropHooks& hooks) {
  std::optional<kit::DragOver> over = ctx.input().drag_over;
  if (!over) {
    RecentDrop* recent = ctx.memory().find_kept<RecentDrop>(recent_drop_id());
    if (!recent || ctx.time() >= recent->until) return;
    over = recent->where;
    ctx.repaint_after(recent->until - ctx.time());
  }
  std::optional<SidebarDropTarget> target;
  std::optional<ServiceBadge> badge;
  if (over->pos_known) {
    target = sidebar_drop_target_at(ctx, over->pos);
    if (!target && hooks.service_badge_at) badge = hooks.service_badge_at(ctx, over->pos);
  }
  std::string label = drop_overlay_label(state, target, badge, over->move);

  kit::Rect screen = ctx.screen_rect();
  auto snap = [](float v) { return std::round(v * 32) / 32; };
  kit::Rect content(snap(screen.Min.x), snap(screen.Min.y), snap(screen.Max.x), snap(screen.Max.y));
  ctx.area(
      "drop-overlay", kit::Layer::foreground, content,
      [&](Ui& ui) {
        const ThemeColors& colors = theme_colors(ui);
        kit::Painter painter = ui.painter();
        painter.push_clip(content);
        if (target) {
          painter.rect_filled(target->rect, 6, kit::faded(colors.accent, 0.18f));
          painter.rect_stroke_inside(target->rect, 6, 1.5f, colors.accent);
        } else if (badge && !badge->items.empty()) {
          painter.rect_filled(badge->rect, 6, kit::rgba(6, 23, 10, 46));
          painter.rect_stroke_inside(badge->rect, 6, 2, kit::rgb(33, 128, 56));
        }
        kit::Color white = kit::rgb(255, 255, 255);
        const auto& layout = ui.fonts().layout(kit::FontFamily::semibold, 14, label);
        kit::Vec2 size = layout.size();
        float width = size.x + 52, height = 40;
        float cx = (content.Min.x + content.Max.x) / 2, cy = content.Max.y - 80;
        kit::Rect pill(cx - width / 2, cy - height / 2, cx + width / 2, cy + height / 2);
        painter.rect_filled(pill, 20, colors.accent_fill);
        paint_icon(painter, kit::centered_rect(kit::Vec2(pill.Min.x + 22, cy), kit::Vec2(15, 15)), kAddIcon, white);
        painter.text_layout(layout, kit::Vec2(pill.Min.x + 38, cy - size.y / 2), white);
        painter.pop_clip();
      },
      false);
}

}  // namespace fotarium::app::ui
