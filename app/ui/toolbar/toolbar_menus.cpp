#include "app/ui/toolbar/toolbar_menus.h"

#include <algorithm>
#include <cmath>

#include "app/state/app_state.h"
#include "app/state/sheet.h"
#include "app/state/selection.h"
#include "app/ui/sheets/dates.h"
#include "app/ui/sheets/radius.h"
#include "app/ui/widgets/menus.h"
#include "core/text/dates.h"
#include "core/text/numbers.h"
#include "core/view/mark_labels.h"

namespace fotarium::app::ui {

namespace {

constexpr float kSortMenuWidth = 210;
constexpr float kGroupMenuWidth = 210;
constexpr float kRadiusMenuWidth = 200;

// A row with the check column, no icon and no shortcut text.
bool check_row(Ui& menu, std::string_view label, bool checked) {
  return menu_item(menu, no_icon, label, "", checked, true, true).clicked;
}

}  // namespace

void toolbar_popup(Ui& ui, const Response& button, std::string_view name, float min_width,
                   const std::function<void(Ui&)>& rows) {
  kit::Context& ctx = ui.ctx();
  kit::Id id = ui.make_id(name);
  ctx.toggle_popup_on(id, button);
  ctx.popup(id, button.rect, min_width, [&](Ui& popup) {
    kit::Layout& layout = popup.layout();
    layout.spacing(Vec2(layout.spacing().x, 0));
    rows(popup);
  });
}

// --- Sort -----------------------------------------------------------------------------

Response sort_dropdown(Ui& ui, AppState& state, bool ascending, core::SortKey sort) {
  Response button = dropdown_button(ui, ascending ? 20 : 21, "Sort:", sort_label(sort), false);
  toolbar_popup(ui, button, "sort-menu", kSortMenuWidth,
                [&](Ui& menu) { sort_menu_items(menu, state, sort, ascending); });
  return button;
}

void sort_menu_items(Ui& menu, AppState& state, core::SortKey sort, bool ascending) {
  for (core::SortKey key : sort_menu_order) {
    if (check_row(menu, sort_label(key), key == sort)) choose_sort(state, key);
  }
  menu_separator(menu);
  if (check_row(menu, "Ascending", ascending)) choose_ascending(state, true);
  if (check_row(menu, "Descending", !ascending)) choose_ascending(state, false);
}

// --- Group and radius -----------------------------------------------------------------

Response group_dropdown(Ui& ui, AppState& state, core::GroupBy group) {
  Response button = dropdown_button(ui, 22, "Group:", group_label(group), false);
  toolbar_popup(ui, button, "group-menu", kGroupMenuWidth,
                [&](Ui& menu) { group_menu_items(menu, state, group); });
  return button;
}

void group_menu_items(Ui& menu, AppState& state, core::GroupBy group) {
  for (core::GroupBy choice : group_menu_order) {
    if (check_row(menu, group_label(choice), choice == group)) choose_group(state, choice);
  }
}

Response radius_dropdown(Ui& ui, AppState& state, core::GroupBy group) {
  if (group != core::GroupBy::Location) return {};
  double radius = current_location_radius(state.settings);
  Response button = dropdown_button(ui, 46, "Radius:", core::format_distance(radius), false);
  ui.ctx().tooltip(button, "Photos and videos taken within this distance of each other are one place");
  toolbar_popup(ui, button, "radius-menu", kRadiusMenuWidth,
                [&](Ui& menu) { radius_menu_items(menu, state, radius); });
  return button;
}

void radius_menu_items(Ui& menu, AppState& state, double current_radius) {
  for (double preset : radius_presets) {
    if (check_row(menu, core::format_distance(preset), std::fabs(preset - current_radius) < 0.5)) choose_radius(state, preset);
  }
  menu_separator(menu);
  if (menu_item(menu, no_icon, "Custom…", "", false, true, false).clicked) open_radius_sheet(state);
}

// --- Filters --------------------------------------------------------------------------

void date_filter_menu(Ui& menu, AppState& state, const core::DateRange& dates) {
  bool active = date_filter_active(dates);
  menu_heading(menu, "Date Taken");
  auto set_dates = [&](const core::DateRange& chosen) {
    change_project_filters(state, [&](core::ProjectFilters& f) { f.dates = chosen; });
  };
  if (check_row(menu, "Any Date", !active)) set_dates(core::DateRange{});
  for (const core::DateRange& preset : date_presets()) {
    if (check_row(menu, core::date_range_label(preset), preset == dates)) set_dates(preset);
  }
  // A filter the presets do not name shows as one more checked row, which changes nothing.
  if (active && !is_date_preset(dates)) check_row(menu, core::date_range_label(dates), true);
  menu_separator(menu);
  if (menu_item(menu, no_icon, "Last Days, Weeks or Months…", "", false, true, false).clicked) {
    open_dates_sheet(state, DatesSheetMode::last);
  }
  if (menu_item(menu, no_icon, "Custom Range…", "", false, true, false).clicked) {
    open_dates_sheet(state, DatesSheetMode::range);
  }
}

void format_filter_menu(Ui& menu, AppState& state, const ViewFiles& view, const std::vector<std::string>& types) {
  if (menu_item(menu, no_icon, "All Formats", "", false, !types.empty(), false).clicked) {
    change_project_filters(state, [](core::ProjectFilters& f) { f.types.clear(); });
  }
  const ExtensionCount* previous = nullptr;
  for (const ExtensionCount& entry : view.extensions) {
    if (!previous || previous->kind != entry.kind) {
      menu_separator(menu);
      menu_heading(menu, kind_heading(entry.kind));
    }
    previous = &entry;
    bool chosen = std::ranges::find(types, entry.extension) != types.end();
    if (check_row(menu, format_row_label(entry.extension, entry.count), chosen)) {
      change_project_filters(state, [&](core::ProjectFilters& f) { toggle_type(f.types, entry.extension); });
    }
  }
}

void flag_filter_menu(Ui& menu, AppState& state, const ViewFiles& view, std::optional<core::CullFilter> flag,
                      std::optional<std::uint8_t> min_rating) {
  const core::LibraryView& counts = view.evaluation;
  auto set_flag = [&](std::optional<core::CullFilter> chosen) {
    change_project_filters(state, [&](core::ProjectFilters& f) { f.cull = chosen; });
  };
  auto set_rating = [&](std::optional<std::uint8_t> chosen) {
    change_project_filters(state, [&](core::ProjectFilters& f) { f.min_rating = chosen; });
  };
  menu_heading(menu, "Flag");
  if (check_row(menu, "Any Flag", !flag)) set_flag(std::nullopt);
  struct FlagRow {
    std::string_view label;
    core::CullFilter value;
    std::uint64_t count;
  };
  const FlagRow rows[] = {{"Picks", core::CullFilter::Picks, counts.pick_count},
                          {"Rejects", core::CullFilter::Rejects, counts.reject_count},
                          {"Unflagged", core::CullFilter::Unflagged, counts.unflagged_count}};
  for (const FlagRow& row : rows) {
    if (check_row(menu, counted_label(row.label, row.count), flag == row.value)) set_flag(row.value);
  }
  menu_separator(menu);
  menu_heading(menu, "Stars");
  if (check_row(menu, "Any Rating", !min_rating)) set_rating(std::nullopt);
  for (std::uint8_t stars = 1; stars <= 5; ++stars) {
    std::string label = core::rating_count_label(stars, counts.rated_at_least[stars - 1]);
    if (check_row(menu, label, min_rating == stars)) set_rating(stars);
  }
  std::uint64_t rejects = counts.shown_reject_count;
  if (flag == core::CullFilter::Rejects && rejects > 0) {
    menu_separator(menu);
    if (menu_item(menu, 25, core::move_rejects_label(rejects), "", false, true, false).clicked) {
      open_rejects_trash_sheet(state);
    }
  }
}

void upload_filter_menu(Ui& menu, AppState& state, const ViewFiles& view, const core::ProjectFilters& filters) {
  const core::LibraryView& counts = view.evaluation;
  auto set_upload = [&](std::optional<bool> uploaded, bool nearby) {
    change_project_filters(state, [&](core::ProjectFilters& f) {
      f.uploaded = uploaded;
      f.nearby = nearby;
    });
  };
  if (check_row(menu, "Uploaded or Not", !filters.uploaded)) set_upload(std::nullopt, false);
  if (check_row(menu, upload_row_label(false, counts.uploaded_count), filters.uploaded == true && !filters.nearby)) {
    set_upload(true, false);
  }
  Response nearby = menu_item(menu, no_icon, upload_row_label(true, counts.uploaded_or_nearby_count), "",
                              filters.uploaded == true && filters.nearby, true, true);
  menu.ctx().tooltip(nearby, nearby_tooltip());
  if (nearby.clicked) set_upload(true, true);
  if (check_row(menu, counted_label("Not Uploaded Yet", counts.not_uploaded_count), filters.uploaded == false)) {
    set_upload(false, false);
  }
  menu_separator(menu);
  menu_note(menu, nearby_note());
}

void menu_note(Ui& menu, std::string_view text) {
  float wrap = std::max(menu.available_width(), 180.0f) - 20;
  Vec2 size = kit::text_size(menu.fonts(), kit::FontFamily::text, 12, text, wrap);
  Rect area = menu.allocate_exact(Vec2(wrap + 20, size.y + 10));
  menu.painter().text(kit::FontFamily::text, 12, Vec2(area.Min.x + 10, area.Min.y + 4), theme_colors(menu).text_dim,
                      text, wrap);
}

// --- Sheets ---------------------------------------------------------------------------

void open_dates_sheet(AppState& state, DatesSheetMode mode) {
  // A menu opens the sheet afresh on the project's filter, whatever form was left over.
  dates_form_slot() = dates_form_start(current_project_filters(state).dates, day_text_of_local_ms(core::now_local_ms()));
  state.sheet = sheet::Dates{mode == DatesSheetMode::range};
}

void open_radius_sheet(AppState& state) {
  radius_text_slot() = core::format_distance(current_location_radius(state.settings));
  state.sheet = named_sheet(std::string(radius_sheet_id));
}

void open_rejects_trash_sheet(AppState& state) {
  std::vector<std::string> ids;
  for (const core::MediaFile& file : view_file_records(state)) {
    if (file.flag == core::Flag::Reject) ids.push_back(file.id);
  }
  state.sheet = sheet::TrashRejects{shared_ids(std::move(ids))};
}

}  // namespace fotarium::app::ui
