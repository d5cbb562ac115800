// The filters that the library view remembers for each project: date range, file
// types, media kind, favourites, flag state, lowest rating, online state and a few
// flags. settings.json keeps them in the library section's "filters" map, keyed by the
// project's id; a project without an entry shows everything.
//
// The reader is lenient field by field, so one damaged value never costs the other
// filters of a project.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/persist/json.h"
#include "core/view/date_range.h"

namespace fotarium::core {

enum class FilterKind : std::uint8_t { All, Images, Videos };
// The same choice where a count or a filter menu refers to it; the menus label its
// values "All", "Images" and "Videos".
using KindFilter = FilterKind;
enum class CullFilter : std::uint8_t { Picks, Rejects, Unflagged };

// "all", "images", "videos".
std::string_view to_string(FilterKind kind);
// "picks", "rejects", "unflagged".
std::string_view to_string(CullFilter cull);
// The flag filter a word names: exactly "picks", "rejects" or "unflagged"; any other
// word, another letter case included, names none. Automation reads its argument so.
std::optional<CullFilter> parse_flag_status(std::string_view word);

struct ProjectFilters {
  DateRange dates;
  std::vector<std::string> types;  // extensions, lower case, no leading "."; empty: any
  FilterKind kind = FilterKind::All;
  bool favorites_only = false;     // "favoritesOnly"
  bool this_folder_only = false;   // "thisFolderOnly": not the chosen folder's subfolders
  std::optional<CullFilter> cull;  // absent: any flag state
  std::optional<std::uint8_t> min_rating;  // "minRating", 1 to 5; absent: any
  std::optional<bool> uploaded;    // on the online service or not; absent: both
  bool nearby = false;
  bool panoramas = false;

  friend bool operator==(const ProjectFilters&, const ProjectFilters&) = default;
};

// Project id to that project's filters, in byte order of the ids.
using ProjectFiltersMap = std::map<std::string, ProjectFilters, std::less<>>;

// Reads the "filters" map. Only a value that is not an object fails; an entry that is
// not an object, or a damaged member of one, falls back to the defaults.
std::expected<ProjectFiltersMap, std::string> filters_from_json(const Json& value);

// One entry as an object whose members come in this order: "dates", "types", "kind",
// "favoritesOnly", "thisFolderOnly", "cull" and "minRating" (null when absent), then
// "uploaded" only when set and "nearby" and "panoramas" only when true.
void write_project_filters(JsonWriter& writer, const ProjectFilters& filters);
// One entry as a tree (whose keys, unlike the written form, are in byte order).
Json project_filters_to_json(const ProjectFilters& filters);

// Whether every filter is at its default, so that the project shows everything.
bool project_filters_are_default(const ProjectFilters& filters);

// Stores a project's filters, replacing its earlier entry, or removes the entry when
// every filter is back at its default.
void set_project_filters(ProjectFiltersMap& map, std::string_view project_id, ProjectFilters filters);

}  // namespace fotarium::core
