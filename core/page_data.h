// What the service's client and the pages views take out of the pages they fetched
// (kept as JSON values, not as records): the summary that lists and maps show, the
// hobby options and choices, the labels of a page's gathering points, the search of the
// pages view and two lookups by id. A key counts only when its value is of the kind
// expected; a text that must be non-blank must keep a character once Unicode white
// space is removed from both ends, and is then used as written unless said otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/persist/json.h"
#include "core/persist/json_sequence.h"

namespace fotarium::core {

// The kind of a service page.
enum class PageKind : std::uint8_t { Gallery, HobbyGallery, Velpora, Sight, Event, TravelPost };

// What a list or a map shows of one page.
struct PageSummary {
  PageKind kind = PageKind::Gallery;                 // the kind of the list that held it
  std::string id;                                    // never empty
  std::string title;                                 // trimmed; empty when absent
  std::vector<std::pair<double, double>> points;     // latitude, longitude
  std::optional<std::string> created_at;             // "createdAt"
  std::int64_t media_count = 0;                      // "mediaCount", else "itemCount"
  std::optional<std::int64_t> media_limit;           // "mediaLimit", else "itemLimit"
  std::optional<std::string> url;
  std::optional<std::string> cover_url;              // "coverUrl"
  std::optional<std::string> hobby_slug;             // "hobbySlug"
  std::optional<std::string> status;
  bool is_private = false;  // "visibility" exactly "private", else the boolean "isPrivate"
  friend bool operator==(const PageSummary&, const PageSummary&) = default;
};

// One hobby of the pages view's hobby list.
struct HobbyOption {
  std::string slug;
  std::string label;
  friend bool operator==(const HobbyOption&, const HobbyOption&) = default;
};

// An option of the page editors' choice lists.
struct EditorChoice {
  std::string value;
  std::string label;
  std::optional<std::string> description;
  friend bool operator==(const EditorChoice&, const EditorChoice&) = default;
};

// The option the page editors make of a value and its label: no description.
EditorChoice editor_choice(std::string value, std::string label);
// The label made of a slug: each "-" a space, the first letter upper-case.
std::string humanize_slug(std::string_view slug);
// A gallery project's "title" trimmed when that leaves something, else
// "Untitled gallery project".
std::string gallery_project_title(const Json& project);

// The gallery projects that the service's pages state holds, behind its lock; `list`
// is absent until they have been loaded.
struct GalleryProjects {
  std::mutex mutex;
  std::optional<std::vector<Json>> list;
};

// Every sequence below reads values the caller keeps alive until the sequence ends.

// One summary per page object with a non-empty string "id", in list order. Points come
// from "points" and then "gatheringPoints" (objects with numeric "lat" and "lng",
// within ±90 and ±180 and not both 0), else from the page's own "lat" and "lng".
LazySequence<PageSummary> page_summary_from_json(std::span<const Json> pages, PageKind kind);
// The hobbies with a string "slug" (empty too); the string "label", else the slug
// humanized.
LazySequence<HobbyOption> hobby_options(std::span<const Json> hobbies);
// The hobbies with a non-blank "slug", labelled by a non-blank "label" or else the slug.
LazySequence<EditorChoice> hobby_choices(std::span<const Json> hobbies);
// The non-blank "label" of each gathering point.
LazySequence<std::string> gathering_point_labels(std::span<const Json> points);
// The pages whose title (`page_title`), lower-cased, or whose non-blank "description",
// lower-cased, contains `search`; every page when it is empty. The search is used as
// given: the pages view trims and lower-cases it.
LazySequence<Json> pages_matching_search(std::span<const Json> pages, std::string search,
                                         std::function<std::string(const Json&)> page_title);
// The titles of the gallery projects with these ids, in the ids' order; ids not found,
// and every id while the list is not loaded, give nothing. The lock is held for one id
// at a time, so the service's workers can change the list in between.
LazySequence<std::string> gallery_project_titles(std::vector<std::string> ids,
                                                 std::shared_ptr<GalleryProjects> projects);
// Copies of the first page with each id, in the ids' order.
LazySequence<Json> pages_by_ids(std::vector<std::string> ids, std::span<const Json> pages);

}  // namespace fotarium::core
