#include "core/page_data.h"

#include <cmath>

#include "core/persist/json_fields.h"
#include "core/persist/json_lenient.h"
#include "core/text/unicode.h"

namespace fotarium::core {

namespace {

bool is_blank(std::string_view text) { return trim_white_space(text).empty(); }

const std::string* non_empty_string(const Json& object, std::string_view key) {
  const std::string* text = json_string_member(object, key);
  return text && !text->empty() ? text : nullptr;
}

const std::string* non_blank_string(const Json& object, std::string_view key) {
  const std::string* text = json_string_member(object, key);
  return text && !is_blank(*text) ? text : nullptr;
}

std::optional<std::string> optional_copy(const std::string* text) {
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

std::optional<std::pair<double, double>> map_point(const Json& object) {
  const Json* lat = object.find("lat");
  const Json* lng = object.find("lng");
  if (!lat || !lat->is_number() || !lng || !lng->is_number()) return std::nullopt;
  const double latitude = lat->as_double();
  const double longitude = lng->as_double();
  if (!std::isfinite(latitude) || !std::isfinite(longitude)) return std::nullopt;
  if (std::abs(latitude) > 90 || std::abs(longitude) > 180) return std::nullopt;
  if (latitude == 0 && longitude == 0) return std::nullopt;
  return std::pair(latitude, longitude);
}

std::vector<std::pair<double, double>> page_points(const Json& page) {
  std::vector<std::pair<double, double>> points;
  for (std::string_view key : {"points", "gatheringPoints"}) {
    const Json* list = page.find(key);
    if (!list || !list->is_array()) continue;
    for (const Json& entry : list->as_array()) {
      if (!entry.is_object()) continue;
      if (auto point = map_point(entry)) points.push_back(*point);
    }
  }
  if (points.empty()) {
    if (auto point = map_point(page)) points.push_back(*point);
  }
  return points;
}

// The first of the keys that holds a number, as a whole number.
std::optional<std::int64_t> first_whole_number(const Json& page, std::string_view key, std::string_view fallback) {
  for (std::string_view name : {key, fallback}) {
    const Json* member = page.find(name);
    if (member && member->is_number()) return json_saturating_i64(*member);
  }
  return std::nullopt;
}

std::optional<PageSummary> page_summary(const Json& page, PageKind kind) {
  const std::string* id = non_empty_string(page, "id");
  if (!id) return std::nullopt;
  PageSummary summary;
  summary.kind = kind;
  summary.id = *id;
  summary.points = page_points(page);
  if (const std::string* title = json_string_member(page, "title")) {
    summary.title = std::string(trim_white_space(*title));
  }
  summary.created_at = optional_copy(non_empty_string(page, "createdAt"));
  summary.media_count = first_whole_number(page, "mediaCount", "itemCount").value_or(0);
  summary.media_limit = first_whole_number(page, "mediaLimit", "itemLimit");
  summary.url = optional_copy(non_empty_string(page, "url"));
  summary.cover_url = optional_copy(non_empty_string(page, "coverUrl"));
  summary.hobby_slug = optional_copy(non_empty_string(page, "hobbySlug"));
  summary.status = optional_copy(non_empty_string(page, "status"));
  const std::string* visibility = json_string_member(page, "visibility");
  const Json* is_private = page.find("isPrivate");
  summary.is_private = (visibility && *visibility == "private") ||
                       (is_private && is_private->is_bool() && is_private->as_bool());
  return summary;
}

// The first page object whose "id" is a non-blank string equal to `id`.
const Json* page_with_id(std::span<const Json> pages, std::string_view id) {
  for (const Json& page : pages) {
    const std::string* page_id = non_blank_string(page, "id");
    if (page_id && *page_id == id) return &page;
  }
  return nullptr;
}

}  // namespace

EditorChoice editor_choice(std::string value, std::string label) {
  return EditorChoice{std::move(value), std::move(label), std::nullopt};
}

std::string humanize_slug(std::string_view slug) {
  const std::string spaced = replace_all(slug, "-", " ");
  if (spaced.empty()) return spaced;
  std::size_t index = 0;
  const char32_t first = next_code_point(spaced, index);
  std::string first_text;
  append_code_point(first_text, first);
  return to_upper_full(first_text) + spaced.substr(index);
}

std::string gallery_project_title(const Json& project) {
  if (const std::string* title = json_string_member(project, "title")) {
    std::string_view trimmed = trim_white_space(*title);
    if (!trimmed.empty()) return std::string(trimmed);
  }
  return "Untitled gallery project";
}

LazySequence<PageSummary> page_summary_from_json(std::span<const Json> pages, PageKind kind) {
  return json_list_sequence<PageSummary>(pages, [kind](const Json& page) { return page_summary(page, kind); });
}

LazySequence<HobbyOption> hobby_options(std::span<const Json> hobbies) {
  return json_list_sequence<HobbyOption>(hobbies, [](const Json& hobby) -> std::optional<HobbyOption> {
    const std::string* slug = json_string_member(hobby, "slug");
    if (!slug) return std::nullopt;
    const std::string* label = json_string_member(hobby, "label");
    return HobbyOption{*slug, label ? *label : humanize_slug(*slug)};
  });
}

LazySequence<EditorChoice> hobby_choices(std::span<const Json> hobbies) {
  return json_list_sequence<EditorChoice>(hobbies, [](const Json& hobby) -> std::optional<EditorChoice> {
    const std::string* slug = non_blank_string(hobby, "slug");
    if (!slug) return std::nullopt;
    const std::string* label = non_blank_string(hobby, "label");
    return editor_choice(*slug, label ? *label : *slug);
  });
}

LazySequence<std::string> gathering_point_labels(std::span<const Json> points) {
  return json_list_sequence<std::string>(points, [](const Json& point) {
    return optional_copy(non_blank_string(point, "label"));
  });
}

LazySequence<Json> pages_matching_search(std::span<const Json> pages, std::string search,
                                         std::function<std::string(const Json&)> page_title) {
  return json_list_sequence<Json>(
      pages, [search = std::move(search), page_title = std::move(page_title)](const Json& page) -> std::optional<Json> {
        if (search.empty()) return page;
        if (to_lower_full(page_title(page)).find(search) != std::string::npos) return page;
        const std::string* description = non_blank_string(page, "description");
        if (description && to_lower_full(*description).find(search) != std::string::npos) return page;
        return std::nullopt;
      });
}

LazySequence<std::string> gallery_project_titles(std::vector<std::string> ids,
                                                 std::shared_ptr<GalleryProjects> projects) {
  return LazySequence<std::string>([ids = std::move(ids), projects = std::move(projects),
                                    index = std::size_t{0}]() mutable -> std::optional<std::string> {
    while (index < ids.size()) {
      const std::string& id = ids[index++];
      if (!projects) continue;
      std::lock_guard lock(projects->mutex);
      if (!projects->list) continue;
      if (const Json* project = page_with_id(*projects->list, id)) return gallery_project_title(*project);
    }
    return std::nullopt;
  });
}

LazySequence<Json> pages_by_ids(std::vector<std::string> ids, std::span<const Json> pages) {
  return LazySequence<Json>(
      [ids = std::move(ids), pages, index = std::size_t{0}]() mutable -> std::optional<Json> {
        while (index < ids.size() && !pages.empty()) {
          if (const Json* page = page_with_id(pages, ids[index++])) return *page;
        }
        return std::nullopt;
      });
}

}  // namespace fotarium::core
