#include "app/ui/grid/grid_view.h"

#include <algorithm>
#include <memory>
#include <cmath>

#include "app/state/app_state.h"
#include "app/state/library_edits.h"
#include "app/state/projects.h"
#include "app/state/saving.h"
#include "app/ui/frame/frame_shortcuts.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/menus.h"
#include "app/ui/widgets/progress.h"
#include "core/text/numbers.h"
#include "core/view/view_groups.h"
#include "platform/window/drag_out.h"

namespace fotarium::app::ui {

namespace {

constexpr Icon icon_filter = 50, icon_lock = 54, icon_unlock = 55;
constexpr Color lock_blue = kit::rgb(10, 100, 216);
// A wheel line with Ctrl held scales the tiles by this much.
constexpr float zoom_per_wheel_line = 1.1f;

struct GridTopRecord {
  float top = 0;
  std::uint64_t frame = 0;
};

kit::Id grid_top_id() { return kit::id_combine(0, "grid-top"); }
kit::Id grid_table_id() { return kit::id_combine(0, "grid-row-table"); }

// The row table of the view it was laid out for. A view of 100,000 files has tens of
// thousands of rows, too many to lay out again every frame of a scroll; a new view (any
// change of the library, the filters or the sort makes one) or another column count or
// row height lays them out again. The view is held weakly, so an old one is not kept
// alive and a dead one never matches.
struct GridTableCache {
  std::weak_ptr<const ViewFiles> view;
  std::size_t columns = 0;
  float row_height = -1;
  std::vector<GridGroup> groups;
  GridRows table;
};

const GridTableCache& grid_table(kit::Context& ctx, const std::shared_ptr<const ViewFiles>& view,
                                 const GridLayout& layout) {
  GridTableCache& cache = ctx.memory().kept<GridTableCache>(grid_table_id());
  if (cache.view.lock() == view && cache.columns == layout.columns && cache.row_height == layout.row_height) {
    return cache;
  }
  cache.view = view;
  cache.columns = layout.columns;
  cache.row_height = layout.row_height;
  cache.groups.clear();
  cache.groups.reserve(view->groups.size());
  for (const ViewFileGroup& g : view->groups) cache.groups.push_back({g.start, g.count});
  cache.table = grid_rows(layout, view->positions.size(), cache.groups);
  return cache;
}
kit::Id grid_menu_id() { return kit::id_combine(0, "grid-file-menu"); }

struct GridMenuTarget {
  Rect anchor;
  std::string file;  // the tile that was clicked
};

std::string trimmed(std::string_view text) {
  auto space = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// The full path of the disk folder the collection shows, if it shows one.
std::optional<std::string> shown_disk_folder(const AppState& state) {
  const core::MediaProject* project = current_project(state);
  if (project == nullptr || state.collection.kind != Collection::Kind::disk) return std::nullopt;
  if (state.collection.text.empty()) return project->path;
  return project->path + "/" + state.collection.text;
}

void centered_label(Ui& ui, kit::FontFamily family, float size, Color color, std::string_view text) {
  const auto& layout = ui.fonts().layout(family, size, text);
  Rect r = ui.allocate_exact(layout.size());
  ui.painter().text_layout(layout, r.Min, color);
}

void locked_folder_placeholder(Ui& ui, const ThemeColors& c, AppState& state, const std::string& folder) {
  float width = ui.available_width();
  ui.child(kit::Direction::top_down, Vec2(width, 0), [&](Ui& column) {
    column.layout().spacing(Vec2(0, 4));
    column.add_space(80);
    icon_tile(column, icon_lock, 64, lock_blue);
    column.add_space(10);
    centered_label(column, kit::FontFamily::semibold, 18, c.text, "Locked");
    centered_label(column, kit::FontFamily::text, 13.5f, c.text_dim, "Its photos and videos are sealed with a password.");
    column.add_space(8);
    if (action_button(column, icon_unlock, "Unlock…", ButtonLook::primary, true).clicked) {
      state.sheet = named_sheet("vault-unlock", {folder});
    }
  }, [](kit::Layout& l) { l.cross(kit::Align::center); });
}

void grid_empty_state(Ui& ui, AppState& state, const ThemeColors& c) {
  GridEmptyCase which = grid_empty_case(state);
  float width = ui.available_width();
  float space = std::round(ui.layout().available_height() * 0.3f * 32) / 32;
  ui.child(kit::Direction::top_down, Vec2(width, 0), [&](Ui& column) {
    column.layout().spacing(Vec2(0, 4));
    column.add_space(space);
    switch (which) {
      case GridEmptyCase::reading:
        spinner(column, 22);
        column.add_space(8);
        centered_label(column, kit::FontFamily::semibold, 16, c.text, "Reading the folder…");
        break;
      case GridEmptyCase::no_match: {
        Rect slot = column.allocate_exact(Vec2(30, 32));
        paint_icon(column.painter(), kit::centered_rect(Vec2(slot.GetCenter().x, slot.Min.y + 16), Vec2(30, 30)),
                   icon_filter, c.text_faint);
        column.add_space(8);
        centered_label(column, kit::FontFamily::semibold, 16, c.text, "No files match");
        centered_label(column, kit::FontFamily::text, 13, c.text_dim, "Try another search or clear the filters.");
        column.add_space(8);
        if (action_button(column, no_icon, "Clear Filters", ButtonLook::secondary, true).clicked) clear_filters(state);
        break;
      }
      case GridEmptyCase::nothing_here:
        centered_label(column, kit::FontFamily::semibold, 16, c.text, "No files here");
        centered_label(column, kit::FontFamily::text, 13, c.text_dim,
                       "Drop photos and videos here to copy them into this folder.");
        break;
    }
  }, [](kit::Layout& l) { l.cross(kit::Align::center); });
}

// The frame's zoom over the grid: a pinch, and Ctrl with the wheel.
float frame_zoom(kit::FrameInput& input) {
  float factor = input.zoom;
  for (const kit::WheelEvent& wheel : input.wheel) {
    if (!wheel.modifiers.ctrl && !wheel.modifiers.command) continue;
    factor *= std::pow(zoom_per_wheel_line, wheel.points().y / kit::kWheelLinePoints);
  }
  return factor;
}

// The view position of the file, when the view shows it.
std::optional<std::uint64_t> view_position(const AppState& state, const ViewFiles& view, const std::string& id) {
  const core::MediaProject* project = current_project(state);
  auto found = state.file_index.find(id);
  if (project == nullptr || found == state.file_index.end()) return std::nullopt;
  std::size_t record = found->second;
  if (record >= project->files.size() || project->files[record].id != id || record >= view.shown_index.size())
    return std::nullopt;
  std::uint32_t shown = view.shown_index[record];
  if (shown == ViewFiles::not_shown) return std::nullopt;
  return shown;
}

struct RowsFrame {
  const ViewFiles* view = nullptr;
  const core::MediaProject* project = nullptr;
  GridLayout layout;
  std::span<const GridRow> rows;
  float width = 0;
  bool uploads = false;
};

void paint_header(Ui& ui, GridHost& host, const RowsFrame& f, const GridRow& row, float left, float top,
                  const ThemeColors& c) {
  if (row.first >= f.view->groups.size()) return;
  const ViewFileGroup& group = f.view->groups[row.first];
  std::optional<std::string> place;
  bool place_group = group.key.starts_with("place:");
  if (std::optional<core::GpsPosition> at = core::parse_place_key(group.key)) {
    place = host.place_name(at->latitude, at->longitude);
  }
  if (place_group) {
    Rect header(left, top, left + f.width - 2 * grid_side_margin, top + grid_header_height);
    Response r = ui.sense(kit::id_combine(kit::id_combine(ui.id(), "group-place"), group.key), header,
                          kit::Sense::hover());
    ui.ctx().tooltip(r, group.title);
  }
  kit::Painter p = ui.painter();
  std::string title = group_title(group.title, place);
  float title_width = kit::text_size(ui.fonts(), kit::FontFamily::semibold, 15, title).x;
  paint_label(p, kit::FontFamily::semibold, 15, left, top + 24, c.text, title);
  paint_label(p, kit::FontFamily::text, 13, left + title_width + 8, top + 24, c.text_dim,
              core::format_count(group.count, "file"));
}

void paint_tile_row(Ui& ui, AppState& state, GridHost& host, const RowsFrame& f, const GridRow& row, float left,
                    float top, const Rect& visible, GridFrameEvents& events) {
  const core::LibraryView& evaluation = f.view->evaluation;
  for (std::size_t j = 0; j < row.count; ++j) {
    std::size_t position = row.first + j;
    if (position >= f.view->positions.size()) break;
    std::uint64_t record = f.view->positions[position];
    if (record >= f.project->files.size()) continue;
    const core::MediaFile& file = f.project->files[record];
    TileFacts facts;
    facts.selected = state.selection.contains(file.id);
    facts.paired = evaluation.raw_pairs.contains(file.id);
    facts.blurry = host.blurry_hint(state, file);
    if (f.uploads) facts.upload = host.upload_state(file.path);
    facts.conversion_label = host.conversion_label(state, file);
    float x0 = left + static_cast<float>(j) * (f.layout.tile_width + grid_gap);
    Rect picture(x0, top, x0 + f.layout.tile_width, top + f.layout.picture_height);
    grid_tile(ui, state, file, facts, picture, visible, events);
  }
}

// The scroll area's content for one frame: only the rows that the viewport shows.
void paint_grid_rows(Ui& ui, AppState& state, GridHost& host, const RowsFrame& f, const Rect& viewport,
                     float content_height, GridFrameEvents& events) {
  const ThemeColors& c = theme_colors(ui);
  Response background =
      ui.allocate_and_sense(Vec2(ui.available_width(), content_height), kit::Sense::click_only(), 0, true);
  if (background.clicked) events.background_click = true;
  const float origin_y = background.rect.Min.y;
  const float left = background.rect.Min.x + grid_side_margin;
  if (f.project == nullptr) return;
  Rect visible(background.rect.Min.x, origin_y + viewport.Min.y, background.rect.Max.x, origin_y + viewport.Max.y);
  for (std::size_t i = first_visible_row(f.rows, viewport.Min.y); i < f.rows.size(); ++i) {
    const GridRow& row = f.rows[i];
    if (row.top > viewport.Max.y) break;
    if (row.kind == GridRow::Kind::header) {
      paint_header(ui, host, f, row, left, origin_y + row.top, c);
    } else {
      paint_tile_row(ui, state, host, f, row, left, origin_y + row.top, visible, events);
    }
  }
}

void grid_context_menu(Ui& ui, GridHost& host, const GridFrameEvents& events) {
  kit::Context& ctx = ui.ctx();
  FileContextMenu* menu = host.file_menu();
  if (menu == nullptr) return;
  if (events.context_click) {
    Vec2 at = ctx.interaction().pointer().pos;
    ctx.memory().kept<GridMenuTarget>(grid_menu_id()) = {Rect(at, at), *events.context_click};
    ctx.open_popup(grid_menu_id());
  }
  if (!ctx.popup_open(grid_menu_id())) return;
  GridMenuTarget target = ctx.memory().kept<GridMenuTarget>(grid_menu_id());
  ctx.popup(grid_menu_id(), target.anchor, file_menu_min_width,
            [&](Ui& body) { file_context_menu_body(*menu, body, target.file); });
}

}  // namespace

FolderLockState GridHost::folder_lock_state(const std::string& folder) { return folder_lock_state_on_disk(folder); }
bool GridHost::upload_badges_shown(AppState&) { return false; }
UploadBadge GridHost::upload_state(const std::string&) { return UploadBadge::none; }
bool GridHost::blurry_hint(AppState&, const core::MediaFile&) { return false; }
std::optional<std::string> GridHost::conversion_label(AppState&, const core::MediaFile&) { return std::nullopt; }
std::optional<std::string> GridHost::place_name(double, double) { return std::nullopt; }
FileContextMenu* GridHost::file_menu() { return nullptr; }

bool GridHost::drag_files_out(const std::vector<std::string>& paths) {
  std::vector<std::filesystem::path> files(paths.begin(), paths.end());
  return platform::window::drag_files_out(files) == platform::window::DragOutcome::Moved;
}

bool grid_filters_active(AppState& state) {
  if (!trimmed(state.search).empty()) return true;
  if (!state.current_project) return false;
  auto found = state.settings.library.filters.find(*state.current_project);
  if (found == state.settings.library.filters.end()) return false;
  const core::ProjectFilters& f = found->second;
  bool this_folder_only = f.this_folder_only && state.collection.kind == Collection::Kind::disk;
  // "nearby" only widens the online filter and counts for nothing by itself.
  return !f.types.empty() || !core::date_range_restricts_nothing(f.dates) || f.kind != core::FilterKind::All ||
         f.favorites_only || this_folder_only || f.min_rating.has_value() || f.cull.has_value() ||
         f.uploaded.has_value() || f.panoramas;
}

GridEmptyCase grid_empty_case(AppState& state) {
  if (state.current_project && state.scanning.contains(*state.current_project)) return GridEmptyCase::reading;
  return grid_filters_active(state) ? GridEmptyCase::no_match : GridEmptyCase::nothing_here;
}

std::optional<float> recorded_grid_top(kit::Context& ctx) {
  const GridTopRecord* record = ctx.memory().find_kept<GridTopRecord>(grid_top_id());
  if (record == nullptr || record->frame + 2 < ctx.frame_number()) return std::nullopt;
  return record->top;
}

void drag_view_files_out(AppState& state, const std::string& file_id, GridHost& host) {
  std::vector<std::string> ids = state.selection.contains(file_id) ? selected_files(state)
                                                                   : std::vector<std::string>{file_id};
  std::vector<std::string> paths;
  for (const std::string& id : ids) {
    if (const core::MediaFile* file = current_project_file(state, id)) paths.push_back(file->path);
  }
  if (paths.empty() || !host.drag_files_out(paths)) return;
  for (const core::MediaProject& project : state.library.projects) {
    if (project.temporary) request_scan(state, project.id);
  }
}

void apply_grid_events(AppState& state, const GridFrameEvents& events, GridHost& host) {
  if (events.context_click && !state.selection.contains(*events.context_click)) {
    select_only(state, *events.context_click);
    state.scroll_to_focused = false;
  }
  if (events.click) click_select(state, events.click->file_id, events.click->ctrl, events.click->shift);
  if (events.mark_toggle) {
    const std::string& f = *events.mark_toggle;
    std::vector<std::string> targets = state.selection.contains(f) ? selected_files(state)
                                                                   : std::vector<std::string>{f};
    // Only when every target is found and marked do they lose their marks.
    bool all_marked = std::ranges::all_of(targets, [&](const std::string& id) {
      const core::MediaFile* file = current_project_file(state, id);
      return file != nullptr && file->marked;
    });
    std::erase_if(targets, [&](const std::string& id) { return current_project_file(state, id) == nullptr; });
    if (!targets.empty()) set_mark(state, targets, !all_marked);
  }
  if (events.open) open_in_viewer(state, *events.open);
  if (events.background_click && !events.click && !events.mark_toggle) clear_selection(state);
  if (events.drag) drag_view_files_out(state, *events.drag, host);
}

void grid_view(Ui& ui, AppState& state, GridHost& host) {
  kit::Context& ctx = ui.ctx();
  const ThemeColors& c = theme_colors(ui);
  if (std::optional<std::string> folder = shown_disk_folder(state)) {
    if (host.folder_lock_state(*folder) == FolderLockState::locked) {
      locked_folder_placeholder(ui, c, state, *folder);
      return;
    }
  }
  std::shared_ptr<const ViewFiles> view = current_view_files(state);
  const core::MediaProject* project = current_project(state);
  if (project == nullptr || view->positions.empty()) {
    grid_empty_state(ui, state, c);
    return;
  }

  const Rect region(ui.layout().cursor(), ui.layout().bounds().Max);
  const kit::PointerState& pointer = ctx.interaction().pointer();
  if (pointer.known && region.Contains(pointer.pos)) {
    if (std::optional<float> size = zoomed_thumbnail_size(state.settings.library.thumbnail_size, frame_zoom(ctx.input()))) {
      state.settings.library.thumbnail_size = *size;
      mark_settings_dirty(state);
    }
  }

  RowsFrame f;
  f.view = view.get();
  f.project = project;
  f.width = ui.available_width();
  f.layout = grid_layout(f.width, state.settings.library.thumbnail_size);
  ctx.memory().kept<GridColumns>(grid_columns_id()).columns = f.layout.columns;

  const GridTableCache& laid_out = grid_table(ctx, view, f.layout);
  const std::vector<GridGroup>& groups = laid_out.groups;
  const GridRows& table = laid_out.table;
  f.rows = table.rows;

  if (state.scroll_to_focused) {
    if (state.focused_file) {
      if (std::optional<std::uint64_t> p = view_position(state, *view, *state.focused_file)) {
        if (std::optional<std::size_t> row = row_of_position(f.rows, groups, *p)) {
          const GridRow& r = f.rows[*row];
          ui.reveal_in_next_scroll_area(r.top - 8, r.top + r.height + 8);
        }
      }
    }
    state.scroll_to_focused = false;
  }
  f.uploads = host.upload_badges_shown(state);

  GridFrameEvents events;
  float height = std::max(0.0f, ui.layout().available_height());
  ui.scroll_area("grid", height, [&](Ui& inner, Rect viewport) {
    GridTopRecord& record = ctx.memory().kept<GridTopRecord>(grid_top_id());
    record = {viewport.Min.y, ctx.frame_number()};
    paint_grid_rows(inner, state, host, f, viewport, table.content_height, events);
  }, table.content_height);

  // The events change the view's list; the tiles are drawn, so the view may go.
  view.reset();
  apply_grid_events(state, events, host);
  grid_context_menu(ui, host, events);
}

}  // namespace fotarium::app::ui
