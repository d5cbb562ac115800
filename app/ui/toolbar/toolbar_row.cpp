#include "app/ui/toolbar/toolbar_row.h"

#include <algorithm>
#include <array>

#include "app/state/app_state.h"
#include "app/state/library_edits.h"
#include "app/state/projects.h"
#include "app/state/view_cache.h"
#include "app/ui/toolbar/toolbar_menus.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/chips.h"
#include "app/ui/widgets/menus.h"
#include "core/catalogue/library.h"
#include "core/scan/kinds.h"
#include "core/text/numbers.h"
#include "core/view/mark_labels.h"

namespace fotarium::app::ui {

namespace {

constexpr float kRowHeight = 44;

kit::Layout& centred(kit::Layout& l) { return l.cross(kit::Align::center, kRowHeight); }

bool has_current_project(const AppState& state) { return current_project(state) != nullptr; }

}  // namespace

std::array<SegmentedOption, 3> kind_options(AppState& state) {
  const core::LibraryView& view = current_view_files(state)->evaluation;
  core::KindCounts counts{view.scope_count, view.kind_counts};
  std::array<SegmentedOption, 3> options;
  const std::array<std::pair<std::string_view, core::KindFilter>, 3> kinds = {
      {{"All", core::KindFilter::All}, {"Images", core::KindFilter::Images}, {"Videos", core::KindFilter::Videos}}};
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    options[i].label = std::string(kinds[i].first);
    options[i].second = core::format_integer_grouped(
        core::saturating_i64(static_cast<double>(core::kind_count(counts, kinds[i].second))));
  }
  return options;
}

float kind_choice_width(const Ui& ui, std::span<const SegmentedOption> options) {
  float width = 4;
  for (const SegmentedOption& o : options) {
    width += label_width(ui, kit::FontFamily::semibold, 14, o.label) +
             label_width(ui, kit::FontFamily::text, 14, o.second) + 6 + 24;
  }
  return width;
}

void choose_kind(AppState& state, core::KindFilter kind) {
  change_project_filters(state, [&](core::ProjectFilters& f) { f.kind = kind; });
}

void toolbar_row(Ui& ui, AppState& state) {
  if (!has_current_project(state)) {
    ui.add_space(0);
    return;
  }
  core::ProjectFilters filters = current_project_filters(state);
  ui.child(kit::Direction::top_down, Vec2(ui.available_width(), 0), [&](Ui& row) {
    row.layout().spacing(Vec2(8, 8));
    float available = row.available_width();
    std::array<SegmentedOption, 3> options = kind_options(state);
    ToolbarFit fit = toolbar_fit(available, kind_choice_width(row, options), state.settings.library.group);
    row.child(kit::Direction::left_to_right, Vec2(available, 0),
              [&](Ui& line) { toolbar_first_line(line, state, filters.kind, options, fit); }, centred);
    if (!fit.wide) {
      row.child(kit::Direction::left_to_right, Vec2(available, 0),
                [&](Ui& line) { toolbar_second_line(line, state, fit.kinds_fit, fit.menus_fit); },
                [](kit::Layout& l) { centred(l).wrapping(); });
    }
  });
}

void toolbar_first_line(Ui& ui, AppState& state, core::KindFilter kind, std::span<const SegmentedOption> options,
                        const ToolbarFit& fit) {
  if (auto chosen = segmented_choice(ui, "kinds", options, static_cast<std::size_t>(kind))) {
    choose_kind(state, static_cast<core::KindFilter>(*chosen));
  }
  if (fit.wide) filter_bar(ui, state);
  if (fit.kinds_fit) {
    ui.child(kit::Direction::right_to_left, Vec2(0, 0),
             [&](Ui& right) { toolbar_right_group(right, state, fit.menus_fit); }, centred);
  }
}

void toolbar_right_group(Ui& ui, AppState& state, bool menus_fit) {
  view_mode_switch(ui, state);
  if (!menus_fit) return;
  const core::LibrarySettings& library = state.settings.library;
  core::GroupBy group = library.group;
  bool ascending = library.ascending;
  core::SortKey sort = library.sort;
  radius_dropdown(ui, state, group);
  group_dropdown(ui, state, group);
  sort_dropdown(ui, state, ascending, sort);
}

void toolbar_second_line(Ui& ui, AppState& state, bool kinds_fit, bool menus_fit) {
  if (!kinds_fit) view_mode_switch(ui, state);
  if (!menus_fit) {
    const core::LibrarySettings& library = state.settings.library;
    core::GroupBy group = library.group;
    bool ascending = library.ascending;
    core::SortKey sort = library.sort;
    sort_dropdown(ui, state, ascending, sort);
    group_dropdown(ui, state, group);
    radius_dropdown(ui, state, group);
  }
  filter_bar(ui, state);
}

void view_mode_switch(Ui& ui, AppState& state) {
  static constexpr std::array<IconSwitchOption, 3> options = {
      {{6, "Cull (Ctrl+3)"}, {5, "List (Ctrl+2)"}, {4, "Grid (Ctrl+1)"}}};
  static constexpr std::array<ViewMode, 3> modes = {ViewMode::Cull, ViewMode::List, ViewMode::Grid};
  ViewMode mode = view_mode(state);
  std::size_t selected = static_cast<std::size_t>(std::ranges::find(modes, mode) - modes.begin());
  // The switch is 36 high in the row's 44.
  ui.child(kit::Direction::top_down, Vec2(options.size() * 40 + 4, kRowHeight), [&](Ui& cell) {
    cell.layout().spacing(Vec2(0, 0));
    cell.add_space((kRowHeight - 36) / 2);
    if (auto clicked = segmented_icon_switch(cell, "view-mode", options, selected)) {
      set_view_mode(state, modes[*clicked]);
    }
    cell.add_space((kRowHeight - 36) / 2);
  });
}

void filter_bar(Ui& ui, AppState& state, bool signed_in) {
  std::shared_ptr<const ViewFiles> view = current_view_files(state);
  core::ProjectFilters f = current_project_filters(state);
  kit::Context& ctx = ui.ctx();

  Response dates = dropdown_button(ui, 12, "", core::date_range_label(f.dates), date_filter_active(f.dates));
  toolbar_popup(ui, dates, "date-filter", date_menu_width, [&](Ui& menu) { date_filter_menu(menu, state, f.dates); });

  Response formats = dropdown_button(ui, 13, "", formats_filter_label(f.types), !f.types.empty());
  toolbar_popup(ui, formats, "format-filter", format_menu_width,
                [&](Ui& menu) { format_filter_menu(menu, state, *view, f.types); });

  Response flags = dropdown_button(ui, 9, "", core::flag_filter_menu_label(f.cull, f.min_rating),
                                   f.cull.has_value() || f.min_rating.has_value());
  ctx.tooltip(flags, flags_filter_tooltip(f.cull, f.min_rating));
  toolbar_popup(ui, flags, "flag-filter", flag_menu_width,
                [&](Ui& menu) { flag_filter_menu(menu, state, *view, f.cull, f.min_rating); });

  if (upload_filter_shown(state.uploads_flag, signed_in, state.settings, f)) {
    UploadFilterTexts texts = upload_filter_texts(f);
    Response upload = dropdown_button(ui, 33, "", texts.value, f.uploaded.has_value());
    ctx.tooltip(upload, texts.tooltip);
    toolbar_popup(ui, upload, "upload-filter", upload_menu_width,
                  [&](Ui& menu) { upload_filter_menu(menu, state, *view, f); });
  }

  if (std::optional<std::string> label = panorama_chip_label(view->evaluation.panorama_count, f.panoramas)) {
    Response chip = filter_toggle(ui, 59, 59, *label, f.panoramas);
    ctx.tooltip(chip, "Show only 360\u00B0 photos");
    if (chip.clicked) change_project_filters(state, [](core::ProjectFilters& p) { p.panoramas = !p.panoramas; });
  }

  Response favorites = filter_toggle(ui, 7, 8, "Favorites", f.favorites_only);
  ctx.tooltip(favorites, "Show only favourites");
  if (favorites.clicked) {
    change_project_filters(state, [](core::ProjectFilters& p) { p.favorites_only = !p.favorites_only; });
  }

  bool disk = state.collection.kind == Collection::Kind::disk;
  if (clear_filters_shown(state.search, f, disk)) {
    Response clear = action_button(ui, 10, "Clear", ButtonLook::quiet, true);
    ctx.tooltip(clear, "Show every file again");
    if (clear.clicked) clear_filters(state);
  }

  std::uint64_t marked = project_summary(state).marked;
  if (marked == 0) return;
  std::vector<std::string> markable = markable_selected_files(state);
  if (!markable.empty()) {
    Response merge = action_button(ui, 35, "Merge Marked + Selected", ButtonLook::secondary, true);
    ctx.tooltip(merge, "Mark the selected files too");
    if (merge.clicked) set_mark(state, markable, true);
  }
  Response unmark = action_button(ui, 10, unmark_all_label(marked), ButtonLook::secondary, true);
  ctx.tooltip(unmark, "Unmark every marked file in this project (Undo puts the marks back)");
  if (unmark.clicked) unmark_all(state);
}

}  // namespace fotarium::app::ui
