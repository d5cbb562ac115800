#include "app/ui/toolbar/toolbar_row.h"

#include "app/state/app_state.h"
#include "app/state/projects.h"
#include "app/ui/toolbar/toolbar_menus.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/chips.h"
#include "app/ui/widgets/menus.h"
#include "core/catalogue/library.h"
#include "core/scan/kinds.h"
#include "core/service_site.h"
#include "core/text/numbers.h"
#include "core/text/unicode.h"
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
  if (fit.wide) filter_buttons(ui, state);
  if (fit.kinds_fit) {
    ui.child(kit::Direction::right_to_left, Vec2(0, 0),
             [&](Ui& right) { toolbar_right_group(right, state, fit.menus_fit); }, centred);
  }
}

void toolbar_right_group(Ui& ui, AppState& state, bool menus_fit) {
  view_mode_buttons(ui, state);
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
  if (!kinds_fit) view_mode_buttons(ui, state);
  if (!menus_fit) {
    const core::LibrarySettings& library = state.settings.library;
    core::GroupBy group = library.group;
    bool ascending = library.ascending;
    core::SortKey sort = library.sort;
    sort_dropdown(ui, state, ascending, sort);
    group_dropdown(ui, state, group);
    radius_dropdown(ui, state, group);
  }
  filter_buttons(ui, state);
}

void view_mode_buttons(Ui& ui, AppState& state) {
  ViewMode mode = view_mode(state);
  struct Option {
    Icon icon;
    std::string_view tooltip;
    ViewMode mode;
  };
  const Option options[] = {{6, "Cull (Ctrl+3)", ViewMode::Cull},
                            {5, "List (Ctrl+2)", ViewMode::List},
                            {4, "Grid (Ctrl+1)", ViewMode::Grid}};
  ui.child(kit::Direction::left_to_right, Vec2(124, 0), [&](Ui& group) {
    group.layout().spacing(Vec2(2, 0));
    for (const Option& o : options) {
      Response r;
      group.child(kit::Direction::left_to_right, Vec2(40, 0), [&](Ui& cell) {
        r = icon_button(cell, o.icon, o.tooltip, mode == o.mode);
      });
      if (r.clicked) set_view_mode(state, o.mode);
    }
  }, centred);
}

namespace {

std::string formats_value(const std::vector<std::string>& types) {
  if (types.empty()) return "All Formats";
  if (types.size() == 1) return types.front().empty() ? "No extension" : core::to_upper_full(types.front());
  return core::format_count(types.size(), "Format");
}

std::string upload_value(const core::ProjectFilters& f) {
  std::string site(core::service_site_name);
  if (!f.uploaded) return site;
  if (!*f.uploaded) return "Not Uploaded Yet";
  return "On " + site + (f.nearby ? " + Nearby" : "");
}

}  // namespace

void filter_buttons(Ui& ui, AppState& state) {
  core::ProjectFilters f = current_project_filters(state);
  std::shared_ptr<const ViewFiles> view = current_view_files(state);
  bool dates_active = date_filter_active(f.dates);
  Response dates = dropdown_button(ui, 12, "", core::date_range_label(f.dates), dates_active);
  toolbar_popup(ui, dates, "date-filter", date_menu_width, [&](Ui& menu) { date_filter_menu(menu, state, f.dates); });
  Response formats = dropdown_button(ui, 50, "", formats_value(f.types), !f.types.empty());
  toolbar_popup(ui, formats, "format-filter", format_menu_width,
                [&](Ui& menu) { format_filter_menu(menu, state, *view, f.types); });
  bool flags_set = f.cull.has_value() || f.min_rating.has_value();
  Response flags = dropdown_button(ui, 35, "", core::flag_filter_menu_label(f.cull, f.min_rating), flags_set);
  toolbar_popup(ui, flags, "flag-filter", flag_menu_width,
                [&](Ui& menu) { flag_filter_menu(menu, state, *view, f.cull, f.min_rating); });
  Response upload = dropdown_button(ui, 53, "", upload_value(f), f.uploaded.has_value());
  toolbar_popup(ui, upload, "upload-filter", upload_menu_width,
                [&](Ui& menu) { upload_filter_menu(menu, state, *view, f); });
  if (filter_toggle(ui, 7, 8, "Favorites", f.favorites_only).clicked) {
    change_project_filters(state, [](core::ProjectFilters& p) { p.favorites_only = !p.favorites_only; });
  }
  if (filter_toggle(ui, 29, 29, "360°", f.panoramas).clicked) {
    change_project_filters(state, [](core::ProjectFilters& p) { p.panoramas = !p.panoramas; });
  }
  bool any = !core::project_filters_are_default(f) || !state.search.empty();
  if (any && action_button(ui, no_icon, "Clear", ButtonLook::quiet, true).clicked) clear_filters(state);
}

}  // namespace fotarium::app::ui
