#include "app/ui/toolbar/toolbar_choices.h"

#include <algorithm>
#include <cmath>

#include "app/state/app_state.h"
#include "app/state/projects.h"
#include "app/state/saving.h"
#include "app/state/view_cache.h"
#include "core/catalogue/library.h"
#include "core/service_site.h"
#include "core/text/calendar.h"
#include "core/text/dates.h"
#include "core/text/numbers.h"
#include "core/text/unicode.h"
#include "core/view/mark_labels.h"

namespace fotarium::app::ui {

namespace {

constexpr float kRightGroup = 132;  // the view-mode buttons and the gap before them
constexpr float kMenus = 340;       // Sort and Group
constexpr float kRadiusButton = 240;
constexpr float kWide = 1250;

constexpr std::string_view kHideSignedOutKey = "hideVelporasSignedOut";

constexpr double kRadiusDefault = 250;
constexpr double kRadiusMin = 10;
constexpr double kRadiusMax = 100000;

void choice_stored(AppState& state) {
  ++state.view_revision;
  mark_settings_dirty(state);
}

}  // namespace

ToolbarFit toolbar_fit(float available, float kinds_width, core::GroupBy group) {
  float menus = kMenus + (group == core::GroupBy::Location ? kRadiusButton : 0);
  ToolbarFit fit;
  fit.kinds_fit = available >= kinds_width + kRightGroup + 8;
  fit.menus_fit = fit.kinds_fit && available >= kinds_width + kRightGroup + menus;
  fit.wide = available >= kWide + (menus - kMenus);
  return fit;
}

float toolbar_wide_threshold(core::GroupBy group) {
  return kWide + (group == core::GroupBy::Location ? kRadiusButton : 0);
}

std::string_view sort_label(core::SortKey key) {
  switch (key) {
    case core::SortKey::Name: return "Name";
    case core::SortKey::Captured: return "Date Captured";
    case core::SortKey::Modified: return "Date Modified";
    case core::SortKey::Size: return "Size";
    case core::SortKey::Kind: return "Kind";
    case core::SortKey::Rating: return "Rating";
  }
  return "Name";
}

std::string_view group_label(core::GroupBy group) {
  switch (group) {
    case core::GroupBy::None: return "None";
    case core::GroupBy::Day: return "Day";
    case core::GroupBy::Month: return "Month";
    case core::GroupBy::Kind: return "Kind";
    case core::GroupBy::Folder: return "Folder";
    case core::GroupBy::Rating: return "Rating";
    case core::GroupBy::Location: return "Location";
  }
  return "None";
}

void choose_sort(AppState& state, core::SortKey key) {
  state.settings.library.sort = key;
  choice_stored(state);
}

void choose_ascending(AppState& state, bool ascending) {
  state.settings.library.ascending = ascending;
  choice_stored(state);
}

void choose_group(AppState& state, core::GroupBy group) {
  state.settings.library.group = group;
  choice_stored(state);
}

double current_location_radius(const core::Settings& settings) {
  auto found = settings.extra.find(std::string("locationRadius"));
  if (found == settings.extra.end() || !found->second.is_number()) return kRadiusDefault;
  double value = found->second.as_double();
  if (!std::isfinite(value)) return kRadiusDefault;
  return std::clamp(std::round(value), kRadiusMin, kRadiusMax);
}

void choose_radius(AppState& state, double metres) { set_location_radius(state, metres); }

core::ProjectFilters current_project_filters(const AppState& state) {
  if (!state.current_project) return {};
  auto found = state.settings.library.filters.find(*state.current_project);
  return found == state.settings.library.filters.end() ? core::ProjectFilters{} : found->second;
}

void change_project_filters(AppState& state, const std::function<void(core::ProjectFilters&)>& change) {
  if (!state.current_project) return;
  core::ProjectFilters filters = current_project_filters(state);
  change(filters);
  // Filters back at their defaults leave the map, as the settings keep them.
  core::set_project_filters(state.settings.library.filters, *state.current_project, std::move(filters));
  choice_stored(state);
}

bool date_filter_active(const core::DateRange& dates) {
  if (std::holds_alternative<core::DateRange::Any>(dates.value)) return false;
  return !core::date_range_restricts_nothing(dates);
}

const std::array<core::DateRange, 8>& date_presets() {
  using R = core::DateRange;
  static const std::array<R, 8> presets = {
      R{R::Today{}},      R{R::Yesterday{}}, R{R::Last24Hours{}}, R{R::Last{7, core::DateUnit::Days}},
      R{R::Last{30, core::DateUnit::Days}}, R{R::ThisWeek{}},  R{R::ThisMonth{}},   R{R::ThisYear{}}};
  return presets;
}

bool is_date_preset(const core::DateRange& dates) {
  return std::ranges::find(date_presets(), dates) != date_presets().end();
}

std::string format_row_label(std::string_view extension, std::uint64_t count) {
  std::string name = extension.empty() ? std::string("No extension") : core::to_upper_full(extension);
  return counted_label(name, count);
}

std::string_view kind_heading(core::MediaKind kind) {
  switch (kind) {
    case core::MediaKind::Image: return "Images";
    case core::MediaKind::Video: return "Videos";
    case core::MediaKind::Audio: return "Audio";
    case core::MediaKind::Document: return "Documents";
    case core::MediaKind::Other: return "Other";
  }
  return "Other";
}

void toggle_type(std::vector<std::string>& types, std::string_view extension) {
  auto found = std::ranges::find(types, extension);
  if (found != types.end()) types.erase(found);
  else types.emplace_back(extension);
}

std::string counted_label(std::string_view label, std::uint64_t count) {
  return std::string(label) + " (" + core::format_integer_grouped(core::saturating_i64(static_cast<double>(count))) +
         ")";
}

std::string upload_row_label(bool nearby, std::uint64_t count) {
  return counted_label("On " + std::string(core::service_site_name) + (nearby ? " + Nearby" : ""), count);
}

std::string nearby_tooltip() { return "Also the photos and videos taken within 250 m of an uploaded one"; }

std::string nearby_note() { return "+ Nearby: also the photos and videos taken within 250 m of an uploaded one."; }

std::string formats_filter_label(const std::vector<std::string>& types) {
  if (types.empty()) return "All Formats";
  std::vector<std::string> sorted = types;
  std::ranges::sort(sorted);
  std::string label;
  for (std::size_t i = 0; i < sorted.size() && i < 3; ++i) {
    if (i > 0) label += ", ";
    label += sorted[i].empty() ? std::string("No extension") : core::to_upper_full(sorted[i]);
  }
  if (sorted.size() > 3) label += ", \u2026";
  return label;
}

std::string flags_filter_tooltip(std::optional<core::CullFilter> cull, std::optional<std::uint8_t> min_rating) {
  if (!cull && !min_rating) return "Show only picks, rejects or rated photos";
  return core::filter_status_label(cull, min_rating);
}

UploadFilterTexts upload_filter_texts(const core::ProjectFilters& filters) {
  std::string site(core::service_site_name);
  if (!filters.uploaded) return {site, "Show only what is, or isn\u2019t yet, on " + site};
  if (!*filters.uploaded) {
    return {"Not Uploaded Yet", "Showing photos and videos that aren\u2019t on " + site + " yet"};
  }
  std::string uploaded = "Showing photos and videos you already uploaded to " + site;
  if (!filters.nearby) return {"On " + site, uploaded};
  return {"On " + site + " + Nearby", uploaded + ". " + nearby_tooltip()};
}

bool upload_filter_shown(bool has_uploads, bool signed_in, const core::Settings& settings,
                         const core::ProjectFilters& filters) {
  if (!has_uploads && !filters.uploaded) return false;
  if (signed_in) return true;
  auto found = settings.extra.find(std::string(kHideSignedOutKey));
  return !(found != settings.extra.end() && found->second.is_bool() && found->second.as_bool());
}

std::optional<std::string> panorama_chip_label(std::uint64_t panoramas_in_view, bool filter_on) {
  if (panoramas_in_view == 0 && !filter_on) return std::nullopt;
  return counted_label("360\u00B0", panoramas_in_view);
}

bool clear_filters_shown(std::string_view search, const core::ProjectFilters& f, bool disk_collection) {
  return !core::trim_white_space(search).empty() || !f.types.empty() || date_filter_active(f.dates) ||
         f.kind != core::FilterKind::All || f.favorites_only || (f.this_folder_only && disk_collection) ||
         f.cull.has_value() || f.min_rating.has_value() || f.uploaded.has_value() || f.panoramas;
}

std::string unmark_all_label(std::uint64_t marked) {
  return "Unmark All " + core::format_integer_grouped(core::saturating_i64(static_cast<double>(marked)));
}

std::vector<std::string> markable_selected_files(AppState& state) {
  std::vector<std::string> files;
  const core::MediaProject* project = current_project(state);
  if (!project || state.selection.empty()) return files;
  for (const core::MediaFile& file : project->files) {
    if (!file.marked && state.selection.contains(file.id)) files.push_back(file.id);
  }
  return files;
}

}  // namespace fotarium::app::ui
