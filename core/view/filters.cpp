#include "core/view/filters.h"

#include <array>

#include "core/scan/kinds.h"

namespace fotarium::core {

namespace {

constexpr std::array<std::pair<std::string_view, FilterKind>, 3> kind_names = {{
    {"all", FilterKind::All},
    {"images", FilterKind::Images},
    {"videos", FilterKind::Videos},
}};

constexpr std::array<std::pair<std::string_view, CullFilter>, 3> cull_names = {{
    {"picks", CullFilter::Picks},
    {"rejects", CullFilter::Rejects},
    {"unflagged", CullFilter::Unflagged},
}};

std::optional<FilterKind> kind_named(std::string_view name) {
  for (const auto& [text, kind] : kind_names) {
    if (text == name) return kind;
  }
  return std::nullopt;
}

// The choice forms: the name as a string, or {"name": null}.
FilterKind kind_from_json(const Json& value) {
  auto name = json_choice_name(value);
  if (!name) return FilterKind::All;
  return kind_named(*name).value_or(FilterKind::All);
}

std::optional<CullFilter> cull_from_json(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  return parse_flag_status(value.as_string());
}

bool flag_or_false(const Json* value) { return value != nullptr && value->is_bool() && value->as_bool(); }

ProjectFilters project_filters_from_json(const Json& value) {
  ProjectFilters filters;
  if (!value.is_object()) return filters;
  if (const Json* dates = value.find("dates")) filters.dates = deserialize_date_range(*dates);
  if (const Json* types = value.find("types"); types != nullptr && types->is_array()) {
    for (const Json& type : types->as_array()) {
      if (type.is_string()) filters.types.push_back(normalize_extension(type.as_string()));
    }
  }
  if (const Json* kind = value.find("kind")) filters.kind = kind_from_json(*kind);
  filters.favorites_only = flag_or_false(value.find("favoritesOnly"));
  filters.this_folder_only = flag_or_false(value.find("thisFolderOnly"));
  if (const Json* cull = value.find("cull")) filters.cull = cull_from_json(*cull);
  // Only an integer literal counts: 5.0 is not a rating.
  if (const Json* rating = value.find("minRating");
      rating != nullptr && rating->is_uint() && rating->as_uint() >= 1 && rating->as_uint() <= 5) {
    filters.min_rating = static_cast<std::uint8_t>(rating->as_uint());
  }
  if (const Json* uploaded = value.find("uploaded"); uploaded != nullptr && uploaded->is_bool()) {
    filters.uploaded = uploaded->as_bool();
  }
  filters.nearby = flag_or_false(value.find("nearby"));
  filters.panoramas = flag_or_false(value.find("panoramas"));
  return filters;
}

// Hands each member of one entry to `emit` in written order: "dates", "types", "kind",
// "favoritesOnly", "thisFolderOnly", "cull" and "minRating" (null when absent), then
// "uploaded" only when set and "nearby" and "panoramas" only when true.
template <typename Emit>
void for_each_filters_member(const ProjectFilters& filters, Emit&& emit) {
  JsonArray types;
  types.reserve(filters.types.size());
  for (const std::string& type : filters.types) types.emplace_back(type);

  emit("dates", date_range_to_json(filters.dates));
  emit("types", Json(std::move(types)));
  emit("kind", Json(to_string(filters.kind)));
  emit("favoritesOnly", Json(filters.favorites_only));
  emit("thisFolderOnly", Json(filters.this_folder_only));
  emit("cull", filters.cull ? Json(to_string(*filters.cull)) : Json());
  emit("minRating", filters.min_rating ? Json(*filters.min_rating) : Json());
  if (filters.uploaded) emit("uploaded", Json(*filters.uploaded));
  if (filters.nearby) emit("nearby", Json(true));
  if (filters.panoramas) emit("panoramas", Json(true));
}

}  // namespace

std::string_view to_string(FilterKind kind) {
  for (const auto& [text, value] : kind_names) {
    if (value == kind) return text;
  }
  return "all";
}

std::string_view to_string(CullFilter cull) {
  for (const auto& [text, value] : cull_names) {
    if (value == cull) return text;
  }
  return "picks";
}

std::optional<CullFilter> parse_flag_status(std::string_view word) {
  for (const auto& [text, cull] : cull_names) {
    if (text == word) return cull;
  }
  return std::nullopt;
}

std::expected<ProjectFiltersMap, std::string> filters_from_json(const Json& value) {
  if (!value.is_object()) return std::unexpected("filters must be an object");
  ProjectFiltersMap map;
  for (const auto& [project_id, entry] : value.as_object()) {
    map.emplace(project_id, project_filters_from_json(entry));
  }
  return map;
}

void write_project_filters(JsonWriter& writer, const ProjectFilters& filters) {
  writer.begin_object();
  for_each_filters_member(filters, [&](std::string_view key, const Json& value) {
    writer.key(key);
    writer.value(value);
  });
  writer.end_object();
}

Json project_filters_to_json(const ProjectFilters& filters) {
  JsonObject object;
  for_each_filters_member(filters, [&](std::string_view key, const Json& value) { object.emplace(key, value); });
  return Json(std::move(object));
}

bool project_filters_are_default(const ProjectFilters& filters) {
  return date_range_restricts_nothing(filters.dates) && filters.types.empty() &&
         filters.kind == FilterKind::All && !filters.favorites_only && !filters.this_folder_only &&
         !filters.cull && !filters.min_rating && !filters.uploaded && !filters.nearby && !filters.panoramas;
}

void set_project_filters(ProjectFiltersMap& map, std::string_view project_id, ProjectFilters filters) {
  if (project_filters_are_default(filters)) {
    if (auto it = map.find(project_id); it != map.end()) map.erase(it);
    return;
  }
  if (auto it = map.find(project_id); it != map.end()) {
    it->second = std::move(filters);
    return;
  }
  map.emplace(std::string(project_id), std::move(filters));
}

}  // namespace fotarium::core
