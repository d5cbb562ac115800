#include "app/ui/list/list_view.h"

#include <algorithm>

#include "app/state/app_state.h"
#include "app/state/selection.h"
#include "app/ui/toolbar/toolbar_choices.h"

namespace fotarium::app::ui {

namespace {

using kit::FontFamily;

constexpr float header_height = 34;
constexpr float name_minimum = 160;
constexpr float name_wanted = 220;
constexpr std::size_t place_search_limit = 2000;
constexpr Icon icon_chevron_down = 14;
constexpr Icon icon_chevron_up = 16;

std::size_t index_of(ListColumn c) { return static_cast<std::size_t>(c); }

float fixed_width(const HiddenColumns& hidden) {
  float sum = 0;
  for (std::size_t k = 1; k < list_column_count; ++k)
    if (!hidden[k]) sum += list_columns()[k].width;
  return sum;
}

// The file a context menu is open for, and where.
struct ListMenu {
  std::string file;
  Vec2 at;
};

void header(Ui& ui, AppState& state, const ListWidths& widths, const ListPalette& c, std::string_view upload_title) {
  Rect strip = ui.allocate(Vec2(ui.available_width(), header_height));
  kit::Painter p = ui.painter();
  p.rect_filled(strip, 0, c.header_fill);
  p.line(Vec2(strip.Min.x, strip.Max.y - 0.5f), Vec2(strip.Max.x, strip.Max.y - 0.5f), 1, c.divider);
  const core::LibrarySettings& settings = state.settings.library;
  float cy = strip.GetCenter().y;
  float x = strip.Min.x + list_first_inset;
  std::optional<ListColumn> clicked;
  for (std::size_t k = 0; k < list_column_count; ++k) {
    float w = widths[k];
    if (w <= 0) continue;
    const ListColumnSpec& spec = list_columns()[k];
    std::string_view title = k == index_of(ListColumn::upload) ? upload_title : spec.title;
    Rect cell(x, strip.Min.y, x + w, strip.Max.y);
    Rect area(x, strip.Min.y - 5, x + w, strip.Max.y + 5);
    kit::Id id = kit::id_combine(ui.make_id("list-head"), title);
    Response r = ui.sense(id, cell, area, spec.sort ? kit::Sense::click_only() : kit::Sense::hover());
    if (spec.sort && r.hovered) p.rect_filled(cell, 0, c.header_hover);
    bool current = spec.sort && *spec.sort == settings.sort;
    FontFamily family = current ? FontFamily::semibold : FontFamily::text;
    float tw = label_width(ui, family, 12.5f, title);
    float tx = spec.right_aligned ? x + w - 10 - tw : x + 8;
    paint_label(p, family, 12.5f, tx, cy, current ? c.text : c.secondary_text, title);
    if (current) {
      float ax = spec.right_aligned ? tx - 10 : tx + tw + 10;
      paint_icon(p, kit::centered_rect(Vec2(ax, cy), Vec2(10, 10)),
                 settings.ascending ? icon_chevron_up : icon_chevron_down, c.secondary_text);
    }
    if (spec.sort && r.clicked) clicked = static_cast<ListColumn>(k);
    x += w;
  }
  if (clicked) list_header_clicked(state, *clicked);
}

std::optional<std::size_t> scroll_target(AppState& state, const ViewFiles& view) {
  std::optional<std::size_t> target;
  const core::MediaProject* project = current_project(state);
  if (state.scroll_to_focused && state.focused_file && project) {
    if (const core::MediaFile* file = current_project_file(state, *state.focused_file)) {
      auto at = static_cast<std::size_t>(file - project->files.data());
      if (at < view.shown_index.size() && view.shown_index[at] != ViewFiles::not_shown) target = view.shown_index[at];
    }
  }
  state.scroll_to_focused = false;
  return target;
}

}  // namespace

const std::array<ListColumnSpec, list_column_count>& list_columns() {
  static const std::array<ListColumnSpec, list_column_count> columns = {{
      {"Name", 0, core::SortKey::Name, false},
      {"Date", 170, core::SortKey::Captured, false},
      {"Size", 90, core::SortKey::Size, true},
      {"Kind", 120, core::SortKey::Kind, false},
      {"Rating", 110, core::SortKey::Rating, false},
      {"Dimensions", 110, std::nullopt, false},
      {"", 150, std::nullopt, false},
      {"Place", 170, std::nullopt, false},
  }};
  return columns;
}

ListWidths list_column_widths(float available, HiddenColumns hidden) {
  float room = available - 24;
  for (ListColumn c : {ListColumn::dimensions, ListColumn::place, ListColumn::kind, ListColumn::rating}) {
    if (room - fixed_width(hidden) >= name_wanted) break;
    hidden[index_of(c)] = true;
  }
  ListWidths widths{};
  widths[0] = std::max(room - fixed_width(hidden), name_minimum);
  for (std::size_t k = 1; k < list_column_count; ++k) widths[k] = hidden[k] ? 0 : list_columns()[k].width;
  return widths;
}

bool list_view_has_places(const core::MediaProject& project, const ViewFiles& view) {
  std::size_t n = std::min(view.positions.size(), place_search_limit);
  for (std::size_t i = 0; i < n; ++i) {
    std::uint64_t at = view.positions[i];
    if (at < project.files.size() && project.files[at].gps) return true;
  }
  return false;
}

void list_header_clicked(AppState& state, ListColumn column) {
  const std::optional<core::SortKey>& key = list_columns()[index_of(column)].sort;
  if (!key) return;
  if (*key == state.settings.library.sort) {
    choose_ascending(state, !state.settings.library.ascending);
  } else {
    state.settings.library.ascending = true;
    choose_sort(state, *key);
  }
}

void list_view(Ui& ui, AppState& state, const ListServices& services) {
  ListPalette palette = list_palette(ui.dark());
  std::shared_ptr<const ViewFiles> view = current_view_files(state);
  const core::MediaProject* project = current_project(state);

  HiddenColumns hidden{};
  hidden[index_of(ListColumn::upload)] = !services.uploads;
  hidden[index_of(ListColumn::place)] = !project || !view || !list_view_has_places(*project, *view);
  ListWidths widths = list_column_widths(ui.available_width(), hidden);
  header(ui, state, widths, palette, services.upload_title);

  std::size_t n = view ? view->positions.size() : 0;
  if (n == 0) {
    ui.add_space(40);
    float w = label_width(ui, FontFamily::text, 14, list_empty_label);
    Rect line = ui.allocate(Vec2(ui.available_width(), 20));
    paint_label(ui.painter(), FontFamily::text, 14, line.GetCenter().x - w / 2, line.GetCenter().y,
                palette.secondary_text, list_empty_label);
    return;
  }

  ListRowsInput input;
  input.view = view;
  input.palette = palette;
  input.density = ui.ctx().pixels_per_point();
  input.widths = widths;
  input.relative_paths = state.settings.library.group != core::GroupBy::None;
  if (widths[index_of(ListColumn::upload)] > 0) input.uploads = services.uploads;
  input.place_names = services.place_names;
  input.scroll_target = scroll_target(state, *view);
  if (input.scroll_target) {
    float top = list_row_height * static_cast<float>(*input.scroll_target);
    ui.reveal_in_next_scroll_area(top, top + list_row_height);
  }

  RowActions actions;
  float height = ui.layout().available_height();
  ui.scroll_area("list-scroll", height, [&](Ui& content, Rect viewport) {
    list_rows(content, viewport, state, input, actions);
  }, list_row_height * static_cast<float>(n) + 8);

  kit::Context& ctx = ui.ctx();
  kit::Id menu_id = ui.make_id("list-file-menu");
  if (actions.context_click) {
    const kit::PointerState& pointer = ctx.interaction().pointer();
    for (const auto& [response, file] : actions.responses) {
      if (file != *actions.context_click) continue;
      ctx.memory().kept<ListMenu>(menu_id) = {file, pointer.known ? pointer.pos : response.rect.GetCenter()};
    }
    ctx.open_popup(menu_id);
  }

  if (actions.context_click) {
    if (!state.selection.contains(*actions.context_click)) {
      select_only(state, *actions.context_click);
      state.scroll_to_focused = false;
    }
  }
  if (actions.click) click_select(state, actions.click->file, actions.click->command, actions.click->shift);
  if (actions.open) {
    select_only(state, *actions.open);
    open_in_viewer(state, *actions.open);
  }
  if (actions.drag_start && services.drag_out) services.drag_out(state, *actions.drag_start);

  if (ctx.popup_open(menu_id)) {
    ListMenu place = ctx.memory().kept<ListMenu>(menu_id);
    if (!services.menu) {
      ctx.close_popup(menu_id);
      return;
    }
    ctx.popup(menu_id, Rect(place.at, place.at), file_menu_min_width,
              [&](Ui& m) { file_context_menu_body(*services.menu, m, place.file); });
  }
}

}  // namespace fotarium::app::ui
