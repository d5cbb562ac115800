#include "app/ui/sidebar/folder_tree.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "app/state/app_state.h"
#include "app/state/saving.h"
#include "app/ui/sidebar/sidebar.h"
#include "app/ui/sidebar/sidebar_rows.h"
#include "core/scan/paths.h"
#include "core/text/numbers.h"

namespace fotarium::app::ui {

namespace {

// The rows of the project they were worked out for: its id and structure revision, and its
// folder and name, which a window showing another state's project with the same id and
// revision (a gallery of states) tells apart.
struct DiskRowsCache {
  std::string project_id;
  std::string project_path;
  std::string project_name;
  std::uint64_t structure_revision = 0;
  std::optional<std::vector<std::string>> collapsed;
  std::shared_ptr<const std::vector<core::FolderRow>> rows;
};

constexpr kit::Id kRowsCacheKey = kit::id_combine(0, std::string_view("sidebar-disk-rows"));

std::optional<std::vector<std::string>> collapsed_of(const AppState& state, const std::string& project_id) {
  const auto& map = state.settings.library.collapsed_folders;
  auto found = map.find(project_id);
  if (found == map.end()) return std::nullopt;
  return found->second;
}

}  // namespace

std::shared_ptr<const std::vector<core::FolderRow>> current_disk_folder_rows(AppState& state, kit::Context& ctx) {
  const core::MediaProject* project = current_project(state);
  if (!project) return std::make_shared<const std::vector<core::FolderRow>>();
  DiskRowsCache& cache = ctx.memory().kept<DiskRowsCache>(kRowsCacheKey);
  std::optional<std::vector<std::string>> collapsed = collapsed_of(state, project->id);
  std::uint64_t revision = state.library.structure_revision;
  if (cache.rows && cache.project_id == project->id && cache.structure_revision == revision &&
      cache.project_path == project->path && cache.project_name == project->name && cache.collapsed == collapsed) {
    return cache.rows;
  }
  // A scan of the current project may have worked them out on its own thread already.
  const std::optional<FolderRulesPrecomputed>& precomputed = state.folder_rules_precomputed;
  if (precomputed && precomputed->project_id == project->id && precomputed->structure_revision == revision &&
      precomputed->collapsed == collapsed) {
    cache.rows = std::make_shared<const std::vector<core::FolderRow>>(precomputed->rules.disk_rows);
  } else {
    core::TextSet set;
    if (collapsed) set.insert(collapsed->begin(), collapsed->end());
    cache.rows = std::make_shared<const std::vector<core::FolderRow>>(core::disk_folder_rows(*project, set));
  }
  cache.project_id = project->id;
  cache.project_path = project->path;
  cache.project_name = project->name;
  cache.structure_revision = revision;
  cache.collapsed = std::move(collapsed);
  return cache.rows;
}

std::string disk_folder_absolute_path(std::string_view project_root, std::string_view relative_path) {
  if (relative_path.empty()) return std::string(project_root);
  return std::string(core::without_trailing_separators(project_root)) + "/" + std::string(relative_path);
}

void toggle_collapsed_folder(AppState& state, std::string_view project_id, std::string_view relative_path) {
  auto& map = state.settings.library.collapsed_folders;
  std::vector<std::string>& folders = map[std::string(project_id)];
  auto found = std::ranges::find(folders, relative_path);
  if (found == folders.end()) {
    folders.emplace_back(relative_path);
  } else {
    folders.erase(found);
    if (folders.empty()) map.erase(std::string(project_id));
  }
  mark_settings_dirty(state);
}

void project_folder_tree(Ui& ui, AppState& state, const ThemeColors& colors, std::vector<SidebarDropTarget>& targets) {
  const core::MediaProject* project = current_project(state);
  if (!project) return;
  std::string project_id = project->id;
  std::string root = project->path;
  std::shared_ptr<const std::vector<core::FolderRow>> rows = current_disk_folder_rows(state, ui.ctx());
  kit::Id ids = ui.make_id("disk-folder");
  std::optional<std::string> clicked, chevron;
  for (const core::FolderRow& row : *rows) {
    SidebarRowLook look;
    look.icon = 2;
    look.icon_color = row.excluded ? colors.text_faint : colors.accent;
    look.label = row.label;
    std::string count = core::format_integer_grouped(static_cast<std::int64_t>(row.count));
    look.count = count;
    look.selected = state.collection.kind == Collection::Kind::disk && state.collection.text == row.path;
    look.indent = row.depth;
    look.chevron = !row.has_children ? Chevron::none : row.collapsed ? Chevron::collapsed : Chevron::expanded;
    SidebarRow drawn = sidebar_row(ui, kit::id_combine(ids, row.path), colors, look);
    std::string absolute = disk_folder_absolute_path(root, row.path);
    if (drawn.response.secondary_clicked) {
      kit::Context& ctx = ui.ctx();
      Vec2 at = ctx.interaction().pointer().pos;
      ctx.memory().kept<DiskFolderMenuTarget>(sidebar_folder_menu) =
          DiskFolderMenuTarget{Rect(at.x, at.y - 4, at.x, at.y - 4), absolute, row.path, row.excluded};
      ctx.close_popup(sidebar_folder_menu);
      ctx.open_popup(sidebar_folder_menu);
    }
    targets.push_back(disk_folder_target(drawn.rect, std::move(absolute)));
    if (drawn.chevron_clicked) chevron = row.path;
    else if (drawn.clicked) clicked = row.path;
  }
  // The rows drawn above still point into the list; the state changes after them.
  if (chevron) toggle_collapsed_folder(state, project_id, *chevron);
  if (clicked) set_collection(state, Collection{Collection::Kind::disk, *clicked});
}

}  // namespace fotarium::app::ui
