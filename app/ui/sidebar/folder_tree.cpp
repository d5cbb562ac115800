#include "app/ui/sidebar/folder_tree.h"

#include <algorithm>
#include <optional>
#include <unordered_set>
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

std::vector<DiskFolderRowShown> disk_folder_rows_shown(const std::vector<core::FolderRow>& rows,
                                                       std::string_view project_root, const FolderLockLookup& lock) {
  std::vector<DiskFolderRowShown> shown;
  shown.reserve(rows.size());
  // Folders that differ only in letter case sort side by side, so a sealed folder's
  // contents need not follow it directly: each row is checked against every sealed one
  // above it rather than against the last.
  std::unordered_set<std::string_view> sealed;
  auto inside_sealed = [&](std::string_view path) {
    for (std::size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', slash + 1)) {
      if (sealed.contains(path.substr(0, slash))) return true;
    }
    return false;
  };
  for (const core::FolderRow& row : rows) {
    if (!sealed.empty() && inside_sealed(row.path)) continue;
    Icon icon = 3;
    if (row.depth > 0) {
      bool locked = lock(disk_folder_absolute_path(project_root, row.path)) == FolderLockState::locked;
      icon = locked ? 54 : 1;
      if (locked) sealed.insert(row.path);
    }
    shown.push_back(DiskFolderRowShown{&row, icon});
  }
  return shown;
}

namespace {

// Whether folders are locked changes outside the library's revisions (a folder locked
// or unlocked in place), so the answers are asked again once a second; in between the
// tree costs no file-system calls per frame.
struct ShownRowsCache {
  std::shared_ptr<const std::vector<core::FolderRow>> rows;
  std::string project_root;
  double asked_at = 0;
  std::vector<DiskFolderRowShown> shown;
};

constexpr kit::Id kShownRowsKey = kit::id_combine(0, std::string_view("sidebar-disk-rows-shown"));
constexpr double kLockRecheckSeconds = 1.0;

const std::vector<DiskFolderRowShown>& shown_rows(kit::Context& ctx, SidebarHost& host,
                                                  const std::shared_ptr<const std::vector<core::FolderRow>>& rows,
                                                  const std::string& root) {
  ShownRowsCache& cache = ctx.memory().kept<ShownRowsCache>(kShownRowsKey);
  double now = ctx.time();
  if (cache.rows != rows || cache.project_root != root || now < cache.asked_at ||
      now - cache.asked_at >= kLockRecheckSeconds) {
    cache.rows = rows;
    cache.project_root = root;
    cache.asked_at = now;
    cache.shown = disk_folder_rows_shown(*rows, root, [&](const std::string& path) { return host.folder_lock_state(path); });
  }
  return cache.shown;
}

}  // namespace

void disk_folder_tree(Ui& ui, AppState& state, SidebarHost& host, const ThemeColors& colors,
                      std::vector<SidebarDropTarget>& targets) {
  const core::MediaProject* project = current_project(state);
  if (!project) return;
  std::string project_id = project->id;
  std::string root = project->path;
  std::shared_ptr<const std::vector<core::FolderRow>> rows = current_disk_folder_rows(state, ui.ctx());
  kit::Id ids = ui.make_id("disk-folder");
  std::optional<std::string> clicked, chevron;
  for (const DiskFolderRowShown& shown : shown_rows(ui.ctx(), host, rows, root)) {
    const core::FolderRow& row = *shown.row;
    SidebarRowLook look;
    look.icon = shown.icon;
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
