// The dropdown buttons of the library toolbar and their menus: sort, group, place radius
// and the four filter menus (dates, formats, flag and stars, upload). Each button opens its
// menu in a popup below it; a second click on the button, a click outside or a click on a
// row closes it. The menus change the application state as `toolbar_choices.h` says.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "app/state/view_cache.h"
#include "app/ui/toolbar/toolbar_choices.h"
#include "app/ui/widgets/labels.h"

namespace fotarium::app::ui {

// The sheet ids the menus open.
// The sheets' kinds and the radius sheet's whole text, in the state's form (app/state/sheet_ids.h).
inline constexpr std::string_view radius_sheet_id = "radius";

// Opens the popup `name` of `button` on its click (a second click closes it) and, while it
// is open, lays out `rows` in it with no gap between them, at least `min_width` wide.
void toolbar_popup(Ui& ui, const Response& button, std::string_view name, float min_width,
                   const std::function<void(Ui&)>& rows);

// Each dropdown returns its button (an empty record when none is drawn).
Response sort_dropdown(Ui& ui, AppState& state, bool ascending, core::SortKey sort);
void sort_menu_items(Ui& menu, AppState& state, core::SortKey sort, bool ascending);

Response group_dropdown(Ui& ui, AppState& state, core::GroupBy group);
void group_menu_items(Ui& menu, AppState& state, core::GroupBy group);
// Draws nothing unless `group` is Location.
Response radius_dropdown(Ui& ui, AppState& state, core::GroupBy group);
void radius_menu_items(Ui& menu, AppState& state, double current_radius);

// The filter menus' bodies, drawn inside their popups.
void date_filter_menu(Ui& menu, AppState& state, const core::DateRange& dates);
void format_filter_menu(Ui& menu, AppState& state, const ViewFiles& view, const std::vector<std::string>& types);
void flag_filter_menu(Ui& menu, AppState& state, const ViewFiles& view, std::optional<core::CullFilter> flag,
                      std::optional<std::uint8_t> min_rating);
void upload_filter_menu(Ui& menu, AppState& state, const ViewFiles& view, const core::ProjectFilters& filters);

// The minimum widths of the filter menus.
inline constexpr float date_menu_width = 220;
inline constexpr float format_menu_width = 220;
inline constexpr float flag_menu_width = 250;
inline constexpr float upload_menu_width = 300;

// A wrapped note at the end of a menu, 12 pt in the dim text colour, wrapped 20 pt inside
// the larger of the menu's width and 180 pt, with 10 pt before the text and 4 above it.
void menu_note(Ui& menu, std::string_view text);

// Opening the sheets of the menus: each replaces any sheet that was open.
void open_dates_sheet(AppState& state, DatesSheetMode mode);
void open_radius_sheet(AppState& state);
// The Trash sheet for the view's rejected files, with their ids in view order.
void open_rejects_trash_sheet(AppState& state);
// The file ids the Trash sheet was opened with; empty once another sheet is open.

}  // namespace fotarium::app::ui
