#include "core/view.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_set>

#include "core/date_range.h"
#include "core/folder_membership.h"
#include "core/location.h"
#include "core/mark_labels.h"
#include "core/natural_order.h"
#include "core/paths.h"
#include "core/text.h"
#include "core/unicode.h"
#include "core/view_groups.h"
#include "core/view_order.h"

namespace fotarium::core {

namespace {

constexpr std::string_view kSeparator = " \u00b7 ";

bool is_photo(const MediaFile& file) { return file.kind == MediaKind::Image; }
bool is_photo_or_video(const MediaFile& file) {
  return file.kind == MediaKind::Image || file.kind == MediaKind::Video;
}

bool is_ascii(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool has_no_upper_or_non_ascii(std::string_view text) {
  return std::ranges::all_of(
      text, [](char c) { return static_cast<unsigned char>(c) < 0x80 && !(c >= 'A' && c <= 'Z'); });
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Whether the lower-cased text contains `needle`, which is lower-cased already. ASCII
// text is lowered letter by letter on the fly; only other text goes through the full
// case mapping.
bool lowered_contains(std::string_view text, std::string_view needle) {
  if (!is_ascii(text)) return to_lower_full(text).find(needle) != std::string::npos;
  const auto found = std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                                 [](char a, char b) { return ascii_lower(a) == b; });
  return found != text.end();
}

// The extension as the view counts and filters it: every leading "." removed, fully
// lower-cased. The scan stores extensions lower-cased already, so the text itself is
// mostly the answer; `buffer` holds it otherwise.
std::string_view extension_key(std::string_view extension, std::string& buffer) {
  while (extension.starts_with('.')) extension.remove_prefix(1);
  if (has_no_upper_or_non_ascii(extension)) return extension;
  buffer = to_lower_full(extension);
  return buffer;
}

// The folder of a relative path: everything before its last "/", empty at the top level.
std::string_view folder_of(std::string_view relative_path) {
  const std::size_t cut = relative_path.rfind('/');
  return cut == std::string_view::npos ? std::string_view() : relative_path.substr(0, cut);
}

// The lowest rating filter in effect: ratings are 1 to 5 stars, so any other value
// filters nothing, as the filter's labels say.
std::optional<std::uint8_t> effective_min_rating(const ProjectFilters& filters) {
  if (!filters.min_rating || *filters.min_rating < 1 || *filters.min_rating > 5) return std::nullopt;
  return filters.min_rating;
}

void count_ratings(std::array<std::uint64_t, 5>& at_least, const MediaFile& file) {
  if (!file.rating || *file.rating < 1 || *file.rating > 5) return;
  for (std::uint8_t stars = 1; stars <= *file.rating; ++stars) ++at_least[stars - 1];
}

// What stage 1 needs besides the file: worked out once per evaluation.
struct Scope {
  // Excluded disk folders that hide their files: those the selected folder does not lie in.
  std::vector<std::string_view> hiding_folders;
  const TextSet* id_set = nullptr;
  // The selected virtual folder: a manual folder's id, a smart folder's rule, or neither
  // when the id names no folder (which admits nothing).
  bool virtual_selected = false;
  const std::string* manual_id = nullptr;
  std::optional<RuleMatcher> rule;
  std::unordered_set<std::string> excluded_ids;  // files of excluded virtual folders
  bool favorites_section = false;
  bool marked_section = false;
  const std::string* folder = nullptr;
  bool this_folder_only = false;
  bool date_active = false;
  DateSpan date_span;
  std::string search;  // trimmed and lower-cased; empty for no search
};

Scope prepare_scope(const MediaProject& project, const ViewQuery& query) {
  Scope scope;
  const std::optional<std::string>& folder = query.folder;
  for (const std::string& excluded : project_excluded_paths(project)) {
    // Browsing inside an excluded folder shows its files.
    const bool browsing_inside = folder && !folder->empty() && path_is_within(*folder, excluded);
    if (!browsing_inside) scope.hiding_folders.push_back(excluded);
  }
  if (query.id_set) scope.id_set = &*query.id_set;
  if (query.virtual_folder_id) {
    scope.virtual_selected = true;
    const auto found = std::ranges::find(project.folders, *query.virtual_folder_id, &VirtualFolder::id);
    if (found != project.folders.end()) {
      if (found->type == FolderType::Smart) {
        scope.rule = compile_folder_rule(found->rules);
      } else {
        scope.manual_id = &found->id;
      }
    }
  } else {
    scope.excluded_ids = excluded_folder_file_ids(project);
  }
  scope.favorites_section = query.favorites_section;
  scope.marked_section = query.marked_section;
  if (folder) scope.folder = &*folder;
  scope.this_folder_only = query.filters.this_folder_only;
  scope.date_active = !date_range_restricts_nothing(query.filters.dates);
  if (scope.date_active) scope.date_span = date_range_span(query.filters.dates, query.now);
  scope.search = to_lower_full(trim_white_space(query.search));
  return scope;
}

// The excluded-folder, id, virtual folder and section checks of stage 1, which come
// before the folder counts.
bool passes_selection(const Scope& scope, const MediaFile& file) {
  for (std::string_view excluded : scope.hiding_folders) {
    if (path_is_within(file.relative_path, excluded)) return false;
  }
  if (scope.id_set && !scope.id_set->contains(file.id)) return false;
  if (scope.virtual_selected) {
    if (scope.manual_id) {
      if (std::ranges::find(file.folder_ids, *scope.manual_id) == file.folder_ids.end()) return false;
    } else if (!scope.rule || !folder_rule_matches(*scope.rule, file)) {
      return false;
    }
  } else if (!scope.excluded_ids.empty() && scope.excluded_ids.contains(file.id)) {
    return false;
  }
  if (scope.favorites_section && !file.favorite) return false;
  if (scope.marked_section && !file.marked) return false;
  return true;
}

// Stage 1: the positions of the scope files, in file order. Fills in the folder counts
// and, while the date filter is on, the dates of the files it looked at.
std::vector<std::uint64_t> scope_files(std::span<const MediaFile> files, const Scope& scope, LibraryView& view,
                                       std::vector<double>& dates) {
  std::vector<std::uint64_t> positions;
  positions.reserve(files.size());
  for (std::uint64_t i = 0; i < files.size(); ++i) {
    const MediaFile& file = files[i];
    if (!passes_selection(scope, file)) continue;
    if (scope.folder) {
      if (!scope.folder->empty() && !path_is_within(file.relative_path, *scope.folder)) continue;
      ++view.folder_total;
      if (folder_of(file.relative_path) == *scope.folder) {
        ++view.folder_direct;
      } else if (scope.this_folder_only) {
        continue;
      }
    } else {
      ++view.folder_total;
    }
    if (scope.date_active) {
      const double date = view_file_date(file);
      dates[i] = date;
      // A date that is not a number is never inside a bound.
      if (scope.date_span.start && !(date >= *scope.date_span.start)) continue;
      if (scope.date_span.end && !(date < *scope.date_span.end)) continue;
    }
    if (!scope.search.empty() && !lowered_contains(file.relative_path, scope.search)) continue;
    positions.push_back(i);
  }
  return positions;
}

// The online state of each scope file: on the service, or near a file that is.
struct OnlineState {
  std::vector<bool> uploaded;  // by scope index
  std::vector<bool> nearby;    // by scope index
};

// Step 3: the counts of the scope files, and which of them are online or nearby.
OnlineState count_scope(std::span<const MediaFile> files, std::span<const std::uint64_t> scope,
                        const ViewQuery& query, LibraryView& view) {
  using FormatCounts = std::unordered_map<std::string, std::uint64_t, TextHash, std::equal_to<>>;
  FormatCounts formats;
  std::string buffer;
  OnlineState online{std::vector<bool>(scope.size()), std::vector<bool>(scope.size())};
  std::vector<GpsPosition> anchors;
  std::vector<GpsPosition> candidates;
  std::vector<std::size_t> candidate_scope_index;
  const TextSet* uploaded_paths = query.uploaded_paths ? &*query.uploaded_paths : nullptr;

  view.scope_count = scope.size();
  for (std::size_t s = 0; s < scope.size(); ++s) {
    const MediaFile& file = files[scope[s]];
    ++view.kind_counts[file.kind];
    if (file.favorite) ++view.favorite_count;
    if (file.panorama == true) ++view.panorama_count;
    if (is_photo(file)) {
      if (!file.flag) {
        ++view.unflagged_count;
      } else if (*file.flag == Flag::Pick) {
        ++view.pick_count;
      } else {
        ++view.reject_count;
      }
      count_ratings(view.rated_at_least, file);
    }
    const std::string_view extension = extension_key(file.extension, buffer);
    if (auto found = formats.find(extension); found != formats.end()) {
      ++found->second;
    } else {
      formats.emplace(std::string(extension), 1);
    }
    if (!is_photo_or_video(file)) continue;
    if (uploaded_paths && contains_lowercase(*uploaded_paths, file.path)) {
      online.uploaded[s] = true;
      ++view.uploaded_count;
      if (file.gps) anchors.push_back(*file.gps);
    } else {
      ++view.not_uploaded_count;
      if (file.gps) {
        candidates.push_back(*file.gps);
        candidate_scope_index.push_back(s);
      }
    }
  }

  const std::vector<bool> near = files_near_uploads(anchors, candidates, query.radius);
  std::uint64_t nearby_count = 0;
  for (std::size_t c = 0; c < near.size(); ++c) {
    if (!near[c]) continue;
    online.nearby[candidate_scope_index[c]] = true;
    ++nearby_count;
  }
  view.uploaded_or_nearby_count = view.uploaded_count + nearby_count;

  view.formats.assign(formats.begin(), formats.end());
  std::ranges::sort(view.formats, [](const auto& a, const auto& b) {
    if (a.second != b.second) return a.second > b.second;
    return a.first < b.first;
  });
  return online;
}

// What stage 2 needs besides the file.
struct Toolbar {
  std::optional<CullFilter> cull;
  std::optional<std::uint8_t> min_rating;
  FilterKind kind = FilterKind::All;
  bool favorites_only = false;
  bool panoramas = false;
  std::optional<TextSet> types;
  std::optional<bool> uploaded;
  bool nearby = false;
};

Toolbar prepare_toolbar(const ProjectFilters& filters) {
  Toolbar toolbar{filters.cull, effective_min_rating(filters), filters.kind, filters.favorites_only,
                  filters.panoramas, std::nullopt, filters.uploaded, filters.nearby};
  if (!filters.types.empty()) {
    TextSet types;
    for (const std::string& type : filters.types) types.insert(normalize_extension(type));
    toolbar.types = std::move(types);
  }
  return toolbar;
}

bool passes_flag_and_rating(const Toolbar& toolbar, const MediaFile& file) {
  if (!toolbar.cull && !toolbar.min_rating) return true;
  if (!is_photo(file)) return false;
  if (toolbar.cull) {
    switch (*toolbar.cull) {
      case CullFilter::Picks:
        if (file.flag != Flag::Pick) return false;
        break;
      case CullFilter::Rejects:
        if (file.flag != Flag::Reject) return false;
        break;
      case CullFilter::Unflagged:
        if (file.flag) return false;
        break;
    }
  }
  return !toolbar.min_rating || file.rating.value_or(0) >= *toolbar.min_rating;
}

// Stage 2 for one scope file.
bool passes_toolbar(const Toolbar& toolbar, const MediaFile& file, bool uploaded, bool nearby,
                    std::string& buffer) {
  if (!passes_flag_and_rating(toolbar, file)) return false;
  if (toolbar.kind == FilterKind::Images && file.kind != MediaKind::Image) return false;
  if (toolbar.kind == FilterKind::Videos && file.kind != MediaKind::Video) return false;
  if (toolbar.favorites_only && !file.favorite) return false;
  if (toolbar.panoramas && file.panorama != true) return false;
  if (toolbar.types && !toolbar.types->contains(extension_key(file.extension, buffer))) return false;
  if (!toolbar.uploaded) return true;
  if (!is_photo_or_video(file)) return false;
  if (*toolbar.uploaded) return uploaded || (toolbar.nearby && nearby);
  return !uploaded;
}

// Whether RAW+JPEG pairs stack: the setting is on and the types filter names no RAW
// format, since a user who asks for RAW files wants to see them.
bool stacks_raw_pairs(const ViewQuery& query) {
  if (!query.stack_raw_pairs) return false;
  return std::ranges::none_of(query.filters.types, [](const std::string& type) { return is_raw_extension(type); });
}

// Sorts the shown positions stably as view_file_order does. The sort key of each file
// is worked out once, not in every comparison; the relative paths decide between equal
// keys.
void sort_shown(std::span<const MediaFile> files, std::vector<std::uint64_t>& shown, SortKey sort, bool ascending,
                std::span<const double> dates) {
  auto by_key = [&]<typename Key>(auto key_of) {
    struct Entry {
      Key key;
      std::uint64_t position;
    };
    std::vector<Entry> entries;
    entries.reserve(shown.size());
    for (std::uint64_t position : shown) entries.push_back({key_of(position), position});
    auto compare = [&](const Entry& a, const Entry& b) {
      const auto order = a.key <=> b.key;
      if (order < 0) return std::strong_ordering::less;
      if (order > 0) return std::strong_ordering::greater;
      // Equal or incomparable keys.
      return natural_compare(files[a.position].relative_path, files[b.position].relative_path);
    };
    if (ascending) {
      std::ranges::stable_sort(entries, [&](const Entry& a, const Entry& b) { return compare(a, b) < 0; });
    } else {
      std::ranges::stable_sort(entries, [&](const Entry& a, const Entry& b) { return compare(a, b) > 0; });
    }
    for (std::size_t i = 0; i < entries.size(); ++i) shown[i] = entries[i].position;
  };
  switch (sort) {
    case SortKey::Captured:
      by_key.template operator()<double>([&](std::uint64_t position) { return dates[position]; });
      return;
    case SortKey::Modified:
      by_key.template operator()<double>([&](std::uint64_t position) { return files[position].modified; });
      return;
    case SortKey::Size:
      by_key.template operator()<std::uint64_t>([&](std::uint64_t position) { return files[position].size; });
      return;
    case SortKey::Rating:
      by_key.template operator()<int>([&](std::uint64_t position) {
        const MediaFile& file = files[position];
        const int stars = file.rating ? *file.rating * 10 : 0;
        return stars + (!file.flag ? 1 : *file.flag == Flag::Pick ? 2 : 0);
      });
      return;
    case SortKey::Name:
    case SortKey::Kind:
      std::ranges::stable_sort(shown, [&](std::uint64_t a, std::uint64_t b) {
        return view_file_order(files, sort, ascending, a, b);
      });
      return;
  }
}

}  // namespace

LibraryView evaluate_view_files(const MediaProject& project, const ViewQuery& query) {
  const std::span<const MediaFile> files = project.files;
  LibraryView view;
  const Scope scope = prepare_scope(project, query);
  std::vector<double> dates(files.size(), 0.0);

  const std::vector<std::uint64_t> in_scope = scope_files(files, scope, view, dates);
  const OnlineState online = count_scope(files, in_scope, query, view);

  const Toolbar toolbar = prepare_toolbar(query.filters);
  std::vector<std::uint64_t> final_files;
  final_files.reserve(in_scope.size());
  std::string buffer;
  for (std::size_t s = 0; s < in_scope.size(); ++s) {
    const MediaFile& file = files[in_scope[s]];
    if (passes_toolbar(toolbar, file, online.uploaded[s], online.nearby[s], buffer)) final_files.push_back(in_scope[s]);
  }
  view.filtered = !scope.search.empty() || scope.date_active || final_files.size() < in_scope.size() ||
                  (query.filters.this_folder_only && query.folder);

  std::vector<std::uint64_t> shown;
  for (std::uint64_t position : final_files) view.total_size += files[position].size;
  if (stacks_raw_pairs(query)) {
    std::vector<const MediaFile*> stacked;
    stacked.reserve(final_files.size());
    for (std::uint64_t position : final_files) stacked.push_back(&files[position]);
    RawPairStack stack = stack_raw_pairs(stacked);
    shown.reserve(stack.visible.size());
    for (std::size_t visible : stack.visible) shown.push_back(final_files[visible]);
    view.raw_pairs = std::move(stack.partners);
  } else {
    shown = std::move(final_files);
  }

  for (std::uint64_t position : shown) {
    const MediaFile& file = files[position];
    if (!is_photo(file)) continue;
    if (!file.flag) {
      ++view.shown_unflagged_count;
    } else if (*file.flag == Flag::Pick) {
      ++view.shown_pick_count;
    } else {
      ++view.shown_reject_count;
    }
    count_ratings(view.shown_rated_at_least, file);
  }

  // The date filter has worked out the dates of every scope file already.
  const bool needs_dates = query.sort == SortKey::Captured || query.group == GroupBy::Day ||
                           query.group == GroupBy::Month || query.group == GroupBy::Location;
  if (needs_dates && !scope.date_active) {
    for (std::uint64_t position : shown) dates[position] = view_file_date(files[position]);
  }

  sort_shown(files, shown, query.sort, query.ascending, dates);
  view.groups = group_view_files(files, shown, query.group, query.folder.value_or(std::string()), project.name,
                                 query.radius, dates);
  view.order.reserve(shown.size());
  for (const ViewGroup& group : view.groups) view.order.insert(view.order.end(), group.members.begin(), group.members.end());
  return view;
}

std::vector<bool> files_near_uploads(std::span<const GpsPosition> anchors, std::span<const GpsPosition> candidates,
                                     double radius) {
  std::vector<bool> near(candidates.size(), false);
  if (anchors.empty() || !(radius > 0)) return near;
  std::vector<GridPoint> points;
  points.reserve(anchors.size());
  PointGrid grid;
  for (std::uint64_t i = 0; i < anchors.size(); ++i) {
    points.push_back(earth_point(anchors[i]));
    grid_cell_entry(grid, grid_cell_of(radius, points.back())).push_back(i);
  }
  const double limit = radius * radius;
  for (std::size_t c = 0; c < candidates.size(); ++c) {
    const GridPoint point = earth_point(candidates[c]);
    visit_grid_neighbours(radius, grid, point, [&](std::uint64_t anchor) {
      if (squared_distance(point, points[anchor]) > limit) return GridVisit::Continue;
      near[c] = true;
      return GridVisit::Stop;
    });
  }
  return near;
}

namespace {

std::int64_t as_signed(std::uint64_t value) {
  return static_cast<std::int64_t>(std::min<std::uint64_t>(value, std::numeric_limits<std::int64_t>::max()));
}

// " · 3 picks · 1 reject", or nothing without picks and rejects.
std::string pick_reject_suffix(std::uint64_t picks, std::uint64_t rejects) {
  const std::optional<std::string> counts = pick_reject_counts_label(picks, rejects);
  if (!counts) return std::string();
  return std::string(kSeparator) + *counts;
}

}  // namespace

std::string view_status_label(const LibraryView& view, bool in_folder, bool hide_subfolders, bool count_subfolders) {
  // Stacked RAW files are in the view, behind their pictures, so they count.
  const std::uint64_t count = view.order.size() + view.raw_pairs.size();
  const std::string size = format_size(as_signed(view.total_size));
  std::string stacked;
  if (!view.raw_pairs.empty()) {
    stacked = std::string(kSeparator) + format_count(view.raw_pairs.size(), "RAW+JPEG pair") + " stacked";
  }

  std::string label;
  if (view.filtered) {
    label = format_integer_grouped(as_signed(count)) + " of " + format_count(view.folder_total, "file") + stacked +
            std::string(kSeparator) + size;
    if (in_folder && hide_subfolders) label += std::string(kSeparator) + "subfolders hidden";
  } else if (in_folder && count_subfolders && !hide_subfolders && view.folder_direct < view.folder_total) {
    label = format_count(count, "file") + std::string(kSeparator) +
            format_integer_grouped(as_signed(view.folder_total - view.folder_direct)) + " in subfolders" + stacked +
            std::string(kSeparator) + size;
  } else {
    label = format_count(count, "file") + stacked + std::string(kSeparator) + size;
  }
  return label + pick_reject_suffix(view.shown_pick_count, view.shown_reject_count);
}

std::string selection_status_label(std::uint64_t selected, std::uint64_t total, std::uint64_t size,
                                   std::uint64_t picks, std::uint64_t rejects) {
  return format_integer_grouped(as_signed(selected)) + " of " + format_count(total, "file") + " selected" +
         std::string(kSeparator) + format_size(as_signed(size)) + pick_reject_suffix(picks, rejects);
}

std::string selection_count_label(std::span<const MediaFile> files, std::uint64_t count) {
  std::string_view noun = "file";
  if (!files.empty()) {
    if (std::ranges::all_of(files, [](const MediaFile& file) { return file.kind == MediaKind::Image; })) {
      noun = "photo";
    } else if (std::ranges::all_of(files, [](const MediaFile& file) { return file.kind == MediaKind::Video; })) {
      noun = "video";
    }
  }
  return format_count(count, noun) + " selected";
}

}  // namespace fotarium::core
