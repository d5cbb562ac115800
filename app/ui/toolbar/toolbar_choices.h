// What the library toolbar's menus mean, apart from how they are drawn: the row's width
// conditions, the labels of the sort, group, radius and filter rows, the place radius as
// stored and shown, the slider scale of the Location Radius sheet, the typed values of the
// dates sheet, and the changes each choice makes to the application state.
//
// Every choice stores its value, advances the view revision where the view depends on it
// and marks the settings changed, also when the value chosen is the one already in effect.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/catalogue/model.h"
#include "core/settings.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

// --- The toolbar row's width conditions ---------------------------------------------

struct ToolbarFit {
  bool kinds_fit = false;  // the right-hand group stands on the first line
  bool menus_fit = false;  // Sort, Group and Radius stand there too
  bool wide = false;       // everything on one line, no second line
  friend bool operator==(const ToolbarFit&, const ToolbarFit&) = default;
};

// `available`: the row's width; `kinds_width`: the kind choice's width. Grouping by place
// adds the Radius button, 240 points more for the menus and the one-line threshold.
ToolbarFit toolbar_fit(float available, float kinds_width, core::GroupBy group);
// The one-line threshold: 1250, or 1490 while grouping by place.
float toolbar_wide_threshold(core::GroupBy group);

// --- Sort and group -------------------------------------------------------------------

// "Name", "Date Captured", "Date Modified", "Size", "Kind", "Rating".
std::string_view sort_label(core::SortKey key);
inline constexpr std::array<core::SortKey, 6> sort_menu_order = {
    core::SortKey::Name, core::SortKey::Captured, core::SortKey::Modified,
    core::SortKey::Size, core::SortKey::Kind,     core::SortKey::Rating};
// "None", "Day", "Month", "Kind", "Folder", "Rating", "Location".
std::string_view group_label(core::GroupBy group);
// The Group menu lists Location between Kind and Folder.
inline constexpr std::array<core::GroupBy, 7> group_menu_order = {
    core::GroupBy::None, core::GroupBy::Day,    core::GroupBy::Month,  core::GroupBy::Kind,
    core::GroupBy::Location, core::GroupBy::Folder, core::GroupBy::Rating};

void choose_sort(AppState& state, core::SortKey key);
void choose_ascending(AppState& state, bool ascending);
void choose_group(AppState& state, core::GroupBy group);

// --- The place radius ----------------------------------------------------------------

inline constexpr std::array<double, 8> radius_presets = {50, 100, 250, 500, 1000, 2000, 5000, 10000};
// The radius in effect: "locationRadius" rounded (halves away from zero) and held within
// 10 to 100,000 m; 250 when missing or not a finite number.
double current_location_radius(const core::Settings& settings);
// Stores a chosen radius (rounded, held within 10 to 100,000 m).
void choose_radius(AppState& state, double metres);

// --- Filters --------------------------------------------------------------------------

// Reads the current project's filters (the defaults when it has none), lets `change` edit
// them and stores them back; nothing without a current project.
void change_project_filters(AppState& state, const std::function<void(core::ProjectFilters&)>& change);
// The current project's filters, or the defaults.
core::ProjectFilters current_project_filters(const AppState& state);

// Active: a Range with a day set, or any choice but Any and Range.
bool date_filter_active(const core::DateRange& dates);
// The date menu's eight presets, in menu order.
const std::array<core::DateRange, 8>& date_presets();
bool is_date_preset(const core::DateRange& dates);

// "JPG (1,204)"; "No extension (3)" for files without one.
std::string format_row_label(std::string_view extension, std::uint64_t count);
// "Images", "Videos", "Audio", "Documents", "Other".
std::string_view kind_heading(core::MediaKind kind);
// Adds the extension at the end, or removes it when present.
void toggle_type(std::vector<std::string>& types, std::string_view extension);
// "Picks (12)".
std::string counted_label(std::string_view label, std::uint64_t count);
// "On velporas.com (4)", "On velporas.com + Nearby (9)".
std::string upload_row_label(bool nearby, std::uint64_t count);
// The Nearby row's tooltip and the note below the rows, for the fixed 250 m.
std::string nearby_tooltip();
std::string nearby_note();

// --- The filter bar's texts and conditions ---------------------------------------------

// The formats button's value: "All Formats" for none; else the first three extensions in
// byte order, upper-cased ("No extension" for the empty one), then "…" when there are
// more, joined by ", " ("JPG, MOV, PNG, …").
std::string formats_filter_label(const std::vector<std::string>& types);
// The flags button's tooltip: the filter's sentence while one is set ("Showing picks with
// 3 stars or more"), else what the button offers.
std::string flags_filter_tooltip(std::optional<core::CullFilter> cull, std::optional<std::uint8_t> min_rating);

struct UploadFilterTexts {
  std::string value;
  std::string tooltip;
  friend bool operator==(const UploadFilterTexts&, const UploadFilterTexts&) = default;
};
// The upload button's value and tooltip for the filter's `uploaded` and `nearby`.
UploadFilterTexts upload_filter_texts(const core::ProjectFilters& filters);
// The upload button shows while uploads are on record or the filter is set, unless the
// user is signed out and asked to hide the service while signed out.
bool upload_filter_shown(bool has_uploads, bool signed_in, const core::Settings& settings,
                         const core::ProjectFilters& filters);
// The 360° chip's label, "360° (1,204)"; none while no 360° photo is counted and the
// filter is off.
std::optional<std::string> panorama_chip_label(std::uint64_t panoramas_in_view, bool filter_on);
// Whether Clear has anything to clear: a search text other than white space, or a filter
// that restricts (only-this-folder counts in a disk-folder collection; nearby alone never).
bool clear_filters_shown(std::string_view search, const core::ProjectFilters& filters, bool disk_collection);
// "Unmark All 1,204".
std::string unmark_all_label(std::uint64_t marked);
// The selected files of the current project that are not marked yet, in the project's
// file order; empty without a current project.
std::vector<std::string> markable_selected_files(AppState& state);

// --- The dates sheet --------------------------------------------------------------------

// Which of the dates sheet's two kinds a menu opens.
enum class DatesSheetMode : std::uint8_t { last, range };

}  // namespace fotarium::app::ui
