#include "core/view/view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/text/calendar.h"
#include "core/text/dates.h"
#include "core/text/unicode.h"
#include "core/view/view_groups.h"
#include "core/view/view_order.h"
#include "testing/time_zone.h"

// Every test here that evaluates a view runs under one zone, Europe/Berlin, on a thread
// of its own: the view reads local dates on the data-parallel pool's threads too, and
// their offset caches must never have seen another zone.

namespace fotarium::core {
namespace {

constexpr double kDay = 86'400'000.0;
constexpr const char* kZone = "Europe/Berlin";
constexpr const char* kRoot = "/home/ann/Pictures";

template <typename Body>
void in_berlin(Body body) {
  on_fresh_thread([&] {
    ScopedTimeZone zone(kZone);
    body();
  });
}

MediaFile file_at(std::string relative_path, MediaKind kind = MediaKind::Image) {
  MediaFile file;
  const std::size_t slash = relative_path.rfind('/');
  file.name = slash == std::string::npos ? relative_path : relative_path.substr(slash + 1);
  const std::size_t dot = file.name.rfind('.');
  file.extension = dot == std::string::npos ? std::string() : to_lower_full(file.name.substr(dot));
  file.path = std::string(kRoot) + "/" + relative_path;
  file.id = "p:" + relative_path;
  file.relative_path = std::move(relative_path);
  file.kind = kind;
  file.size = 1000;
  file.width = 4000;
  return file;
}

MediaProject project_of(std::vector<MediaFile> files) {
  MediaProject project;
  project.id = "p";
  project.name = "Pictures";
  project.path = kRoot;
  project.files = std::move(files);
  return project;
}

std::vector<std::string> shown_paths(const MediaProject& project, const LibraryView& view) {
  std::vector<std::string> paths;
  for (std::uint64_t position : view.order) paths.push_back(project.files[position].relative_path);
  return paths;
}

// --- A generated project and a plain reference of the view -------------------------

struct KindedExtension {
  const char* extension;
  MediaKind kind;
};

// A photographer's project: trip folders (one excluded, one differing from another only
// in case, one non-ASCII), RAW+JPEG pairs, clips, sound, documents; marks, places and
// dates spread over two years; manual and smart virtual folders, two of them excluded.
MediaProject generated_project(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  auto chance = [&](unsigned percent) { return random() % 100 < percent; };
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  const char* folders[] = {"", "Trips", "Trips/Rome", "Trips/rome", "Trips/\u00c9t\u00e9", "Trips/Rome/Day 1",
                           "Private", "Private/Sub", "Work"};
  const KindedExtension types[] = {
      {".jpg", MediaKind::Image}, {".jpg", MediaKind::Image},    {".JPG", MediaKind::Image},
      {".heic", MediaKind::Image}, {".nef", MediaKind::Image},   {".mp4", MediaKind::Video},
      {".mov", MediaKind::Video},  {".mp3", MediaKind::Audio},   {".pdf", MediaKind::Document},
      {".xyz", MediaKind::Other},  {"", MediaKind::Other},       {"..Jpeg", MediaKind::Image},
  };
  const GpsPosition hotspots[] = {{41.9028, 12.4964}, {48.8566, 2.3522}, {-33.8688, 151.2093}};
  const double first_day = static_cast<double>(days_from_civil(2023, 1, 1)) * kDay;

  MediaProject project = project_of({});
  project.excluded_paths = {std::string(kRoot) + "/Private", "/home/ann/Elsewhere"};
  project.folders = {
      VirtualFolder{"m1", "Best", std::nullopt, FolderType::Manual, {}, false},
      VirtualFolder{"s1", "Clips", std::nullopt, FolderType::Smart,
                    FolderRule{MediaKind::Video, std::vector<std::string>{" .MP4"}, std::nullopt, "2024-01-01",
                               std::nullopt},
                    false},
      VirtualFolder{"s2", "Broken", std::nullopt, FolderType::Smart,
                    FolderRule{std::nullopt, std::nullopt, std::nullopt, "2024-13-01", std::nullopt}, false},
      VirtualFolder{"hidden", "Private", std::nullopt, FolderType::Manual, {}, true},
      VirtualFolder{"xs", "Papers", std::nullopt, FolderType::Smart,
                    FolderRule{MediaKind::Document, std::nullopt, std::nullopt, std::nullopt, std::nullopt}, true},
  };

  while (project.files.size() < count) {
    const std::size_t i = project.files.size();
    const std::string folder = folders[pick(std::size(folders))];
    const std::string prefix = folder.empty() ? std::string() : folder + "/";
    const std::string stem = (chance(5) ? "\u00c9t\u00e9_" : "IMG_") + std::to_string(i);
    const double day = first_day + static_cast<double>(pick(730)) * kDay;
    auto add = [&](std::string name, KindedExtension type) {
      MediaFile file = file_at(prefix + name, type.kind);
      file.extension = type.extension;
      file.size = 1000 + pick(9'000'000);
      file.modified = day + static_cast<double>(pick(86'400'000));
      if (chance(60)) file.captured = day + static_cast<double>(pick(86'400'000));
      file.favorite = chance(15);
      file.marked = chance(10);
      if (chance(10)) file.panorama = chance(50);
      if (chance(50)) file.rating = static_cast<std::uint8_t>(pick(6));
      if (chance(15)) file.flag = Flag::Pick;
      else if (chance(10)) file.flag = Flag::Reject;
      if (chance(20)) file.width.reset();
      if (chance(40)) {
        const GpsPosition& spot = hotspots[pick(std::size(hotspots))];
        file.gps = GpsPosition{spot.latitude + (static_cast<double>(pick(4000)) - 2000) * 1e-5,
                               spot.longitude + (static_cast<double>(pick(4000)) - 2000) * 1e-5};
      } else if (chance(5)) {
        file.gps = GpsPosition{0, 0};
      }
      if (chance(20)) file.folder_ids.push_back("m1");
      if (chance(5)) file.folder_ids.push_back("hidden");
      if (chance(3)) file.folder_ids.push_back("gone");
      project.files.push_back(std::move(file));
    };
    if (chance(15)) {
      // A RAW+JPEG pair; cameras disagree on the case of the stem.
      add(stem + ".CR3", {".cr3", MediaKind::Image});
      add((chance(30) ? to_lower_full(stem) : stem) + ".jpg", {".jpg", MediaKind::Image});
    } else {
      const KindedExtension& type = types[pick(std::size(types))];
      add(stem + type.extension, type);
    }
  }
  project.files.resize(count);
  return project;
}

// The paths of about a quarter of the photos and videos.
TextSet uploaded_paths_of(const MediaProject& project) {
  TextSet uploaded;
  for (std::size_t i = 0; i < project.files.size(); i += 4) uploaded.insert(project.files[i].path);
  return uploaded;
}

bool within(std::string_view path, std::string_view folder) {
  if (folder.empty()) return false;
  return path == folder || (path.starts_with(folder) && path.size() > folder.size() && path[folder.size()] == '/');
}

std::string lowered_without_dots(std::string_view extension) {
  while (extension.starts_with('.')) extension.remove_prefix(1);
  return to_lower_full(extension);
}

bool is_photo(const MediaFile& file) { return file.kind == MediaKind::Image; }
bool is_photo_or_video(const MediaFile& file) {
  return file.kind == MediaKind::Image || file.kind == MediaKind::Video;
}

// Local midnight of a "%Y-%m-%d" date, or none when it names no day.
std::optional<double> midnight_of(const std::string& text) {
  int year = 0;
  unsigned month = 0;
  unsigned day = 0;
  char extra = 0;
  if (std::sscanf(std::string(trim_white_space(text)).c_str(), "%d-%u-%u%c", &year, &month, &day, &extra) != 3) {
    return std::nullopt;
  }
  if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return std::nullopt;
  return static_cast<double>(days_from_civil(year, month, day)) * kDay;
}

bool rule_takes(const FolderRule& rule, const MediaFile& file) {
  std::optional<double> from;
  std::optional<double> to;
  if (rule.date_from) {
    from = midnight_of(*rule.date_from);
    if (!from) return false;
  }
  if (rule.date_to) {
    to = midnight_of(*rule.date_to);
    if (!to) return false;
    *to += kDay;
  }
  if (rule.kind && *rule.kind != file.kind) return false;
  if (rule.extensions && !rule.extensions->empty()) {
    bool listed = false;
    for (const std::string& extension : *rule.extensions) {
      listed = listed || lowered_without_dots(trim_white_space(extension)) == lowered_without_dots(file.extension);
    }
    if (!listed) return false;
  }
  const double time = utc_to_local_ms(file.modified);
  return (!from || time >= *from) && (!to || time < *to);
}

double file_date(const MediaFile& file) { return file.captured ? *file.captured : utc_to_local_ms(file.modified); }

// Metres in a straight line through the earth between two places.
double straight_metres(const GpsPosition& a, const GpsPosition& b) {
  auto point = [](const GpsPosition& p) {
    const double latitude = p.latitude * M_PI / 180;
    const double longitude = p.longitude * M_PI / 180;
    const double r = 6'371'008.8;
    return std::array<double, 3>{r * std::cos(latitude) * std::cos(longitude),
                                 r * std::cos(latitude) * std::sin(longitude), r * std::sin(latitude)};
  };
  const auto p = point(a);
  const auto q = point(b);
  return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

// The date filters the table uses, worked out directly.
struct Bounds {
  std::optional<double> from;
  std::optional<double> to;
};

Bounds bounds_of(const DateRange& range, double now) {
  if (const auto* custom = std::get_if<DateRange::Range>(&range.value)) {
    Bounds bounds;
    if (custom->from) bounds.from = calendar_ms(custom->from->year, custom->from->month, custom->from->day);
    if (custom->to) bounds.to = calendar_ms(custom->to->year, custom->to->month, custom->to->day) + kDay;
    return bounds;
  }
  if (const auto* last = std::get_if<DateRange::Last>(&range.value)) {
    EXPECT_EQ(last->unit, DateUnit::Days);
    return {now - last->count * kDay, std::nullopt};
  }
  if (std::holds_alternative<DateRange::Today>(range.value)) return {std::floor(now / kDay) * kDay, std::nullopt};
  return {};
}

bool date_filter_on(const DateRange& range) {
  if (std::holds_alternative<DateRange::Any>(range.value)) return false;
  if (const auto* custom = std::get_if<DateRange::Range>(&range.value)) return custom->from || custom->to;
  return true;
}

void count_marks(const MediaFile& file, std::uint64_t& picks, std::uint64_t& rejects, std::uint64_t& unflagged,
                 std::array<std::uint64_t, 5>& rated) {
  if (!is_photo(file)) return;
  if (!file.flag) ++unflagged;
  else if (*file.flag == Flag::Pick) ++picks;
  else ++rejects;
  for (int stars = 1; stars <= 5; ++stars) {
    if (file.rating && *file.rating >= 1 && *file.rating <= 5 && *file.rating >= stars) ++rated[stars - 1];
  }
}

// The view as its description reads, step by step, one file at a time.
LibraryView reference_view(const MediaProject& project, const ViewQuery& query) {
  const std::vector<MediaFile>& files = project.files;
  const ProjectFilters& filters = query.filters;
  LibraryView view;

  std::vector<std::string> excluded;
  for (const std::string& path : project.excluded_paths) {
    const std::string root = std::string(kRoot) + "/";
    if (path.starts_with(root)) excluded.push_back(path.substr(root.size()));
  }
  const std::string search = to_lower_full(trim_white_space(query.search));
  const VirtualFolder* virtual_folder = nullptr;
  if (query.virtual_folder_id) {
    for (const VirtualFolder& folder : project.folders) {
      if (folder.id == *query.virtual_folder_id) virtual_folder = &folder;
    }
  }
  auto held_by_excluded_folder = [&](const MediaFile& file) {
    for (const VirtualFolder& folder : project.folders) {
      if (!folder.excluded) continue;
      if (folder.type == FolderType::Manual && std::ranges::count(file.folder_ids, folder.id) > 0) return true;
      if (folder.type == FolderType::Smart && rule_takes(folder.rules, file)) return true;
    }
    return false;
  };
  const bool dates_on = date_filter_on(filters.dates);
  const Bounds bounds = bounds_of(filters.dates, query.now);

  std::vector<std::uint64_t> scope;
  for (std::uint64_t i = 0; i < files.size(); ++i) {
    const MediaFile& file = files[i];
    bool hidden = false;
    for (const std::string& folder : excluded) {
      const bool browsing_inside = query.folder && !query.folder->empty() && within(*query.folder, folder);
      hidden = hidden || (within(file.relative_path, folder) && !browsing_inside);
    }
    if (hidden) continue;
    if (query.id_set && !query.id_set->contains(file.id)) continue;
    if (query.virtual_folder_id) {
      if (virtual_folder == nullptr) continue;
      if (virtual_folder->type == FolderType::Manual && std::ranges::count(file.folder_ids, virtual_folder->id) == 0) {
        continue;
      }
      if (virtual_folder->type == FolderType::Smart && !rule_takes(virtual_folder->rules, file)) continue;
    } else if (held_by_excluded_folder(file)) {
      continue;
    }
    if (query.favorites_section && !file.favorite) continue;
    if (query.marked_section && !file.marked) continue;
    if (query.folder) {
      if (!query.folder->empty() && !within(file.relative_path, *query.folder)) continue;
      ++view.folder_total;
      const std::size_t slash = file.relative_path.rfind('/');
      const std::string own = slash == std::string::npos ? std::string() : file.relative_path.substr(0, slash);
      if (own == *query.folder) {
        ++view.folder_direct;
      } else if (filters.this_folder_only) {
        continue;
      }
    } else {
      ++view.folder_total;
    }
    if (dates_on) {
      const double date = file_date(file);
      if (bounds.from && !(date >= *bounds.from)) continue;
      if (bounds.to && !(date < *bounds.to)) continue;
    }
    if (!search.empty() && to_lower_full(file.relative_path).find(search) == std::string::npos) continue;
    scope.push_back(i);
  }

  auto uploaded = [&](const MediaFile& file) { return query.uploaded_paths && query.uploaded_paths->contains(file.path); };
  std::map<std::string, std::uint64_t> formats;
  std::vector<GpsPosition> anchors;
  for (std::uint64_t i : scope) {
    const MediaFile& file = files[i];
    ++view.scope_count;
    ++view.kind_counts[file.kind];
    if (file.favorite) ++view.favorite_count;
    if (file.panorama == true) ++view.panorama_count;
    count_marks(file, view.pick_count, view.reject_count, view.unflagged_count, view.rated_at_least);
    ++formats[lowered_without_dots(file.extension)];
    if (!is_photo_or_video(file)) continue;
    if (uploaded(file)) {
      ++view.uploaded_count;
      if (file.gps) anchors.push_back(*file.gps);
    } else {
      ++view.not_uploaded_count;
    }
  }
  auto nearby = [&](const MediaFile& file) {
    if (!is_photo_or_video(file) || uploaded(file) || !file.gps || !(query.radius > 0)) return false;
    return std::ranges::any_of(anchors, [&](const GpsPosition& anchor) {
      return straight_metres(anchor, *file.gps) <= query.radius;
    });
  };
  view.uploaded_or_nearby_count = view.uploaded_count;
  for (std::uint64_t i : scope) view.uploaded_or_nearby_count += nearby(files[i]) ? 1 : 0;
  for (const auto& [extension, count] : formats) view.formats.emplace_back(extension, count);
  std::ranges::stable_sort(view.formats, [](const auto& a, const auto& b) { return a.second > b.second; });

  std::vector<std::uint64_t> final_files;
  for (std::uint64_t i : scope) {
    const MediaFile& file = files[i];
    const bool rating_filter = filters.min_rating.has_value();
    if (filters.cull || rating_filter) {
      if (!is_photo(file)) continue;
      if (filters.cull == CullFilter::Picks && file.flag != Flag::Pick) continue;
      if (filters.cull == CullFilter::Rejects && file.flag != Flag::Reject) continue;
      if (filters.cull == CullFilter::Unflagged && file.flag) continue;
      if (rating_filter && file.rating.value_or(0) < *filters.min_rating) continue;
    }
    if (filters.kind == FilterKind::Images && file.kind != MediaKind::Image) continue;
    if (filters.kind == FilterKind::Videos && file.kind != MediaKind::Video) continue;
    if (filters.favorites_only && !file.favorite) continue;
    if (filters.panoramas && file.panorama != true) continue;
    if (!filters.types.empty()) {
      bool listed = false;
      for (const std::string& type : filters.types) {
        // A type loses one leading ".", a file's extension every one.
        std::string_view trimmed = trim_white_space(type);
        if (trimmed.starts_with('.')) trimmed.remove_prefix(1);
        listed = listed || to_lower_full(trimmed) == lowered_without_dots(file.extension);
      }
      if (!listed) continue;
    }
    if (filters.uploaded) {
      if (!is_photo_or_video(file)) continue;
      if (*filters.uploaded && !uploaded(file) && !(filters.nearby && nearby(file))) continue;
      if (!*filters.uploaded && uploaded(file)) continue;
    }
    final_files.push_back(i);
    view.total_size += file.size;
  }
  view.filtered = !search.empty() || dates_on || final_files.size() < scope.size() ||
                  (filters.this_folder_only && query.folder);

  std::vector<std::uint64_t> shown = final_files;
  const bool raw_types = std::ranges::any_of(filters.types, [](const std::string& t) { return is_raw_extension(t); });
  if (query.stack_raw_pairs && !raw_types) {
    std::vector<const MediaFile*> pointers;
    for (std::uint64_t i : final_files) pointers.push_back(&files[i]);
    RawPairStack stack = stack_raw_pairs(pointers);
    shown.clear();
    for (std::size_t visible : stack.visible) shown.push_back(final_files[visible]);
    view.raw_pairs = stack.partners;
  }
  for (std::uint64_t i : shown) {
    count_marks(files[i], view.shown_pick_count, view.shown_reject_count, view.shown_unflagged_count,
                view.shown_rated_at_least);
  }
  std::ranges::stable_sort(shown, [&](std::uint64_t a, std::uint64_t b) {
    return view_file_order(files, query.sort, query.ascending, a, b);
  });
  view.groups = group_view_files(files, shown, query.group, query.folder.value_or(""), project.name, query.radius);
  for (const ViewGroup& group : view.groups) view.order.insert(view.order.end(), group.members.begin(), group.members.end());
  return view;
}

void expect_same_view(const LibraryView& actual, const LibraryView& expected, const std::string& title) {
  SCOPED_TRACE(title);
  EXPECT_EQ(actual.order, expected.order);
  ASSERT_EQ(actual.groups.size(), expected.groups.size());
  for (std::size_t g = 0; g < actual.groups.size(); ++g) {
    EXPECT_EQ(actual.groups[g].key, expected.groups[g].key) << "group " << g;
    EXPECT_EQ(actual.groups[g].title, expected.groups[g].title) << "group " << g;
    EXPECT_EQ(actual.groups[g].detail, expected.groups[g].detail) << "group " << g;
  }
  EXPECT_EQ(actual.formats, expected.formats);
  EXPECT_EQ(actual.kind_counts, expected.kind_counts);
  EXPECT_EQ(actual.scope_count, expected.scope_count);
  EXPECT_EQ(actual.favorite_count, expected.favorite_count);
  EXPECT_EQ(actual.pick_count, expected.pick_count);
  EXPECT_EQ(actual.reject_count, expected.reject_count);
  EXPECT_EQ(actual.unflagged_count, expected.unflagged_count);
  EXPECT_EQ(actual.rated_at_least, expected.rated_at_least);
  EXPECT_EQ(actual.uploaded_count, expected.uploaded_count);
  EXPECT_EQ(actual.not_uploaded_count, expected.not_uploaded_count);
  EXPECT_EQ(actual.uploaded_or_nearby_count, expected.uploaded_or_nearby_count);
  EXPECT_EQ(actual.panorama_count, expected.panorama_count);
  EXPECT_EQ(actual.raw_pairs, expected.raw_pairs);
  EXPECT_EQ(actual.shown_pick_count, expected.shown_pick_count);
  EXPECT_EQ(actual.shown_reject_count, expected.shown_reject_count);
  EXPECT_EQ(actual.shown_unflagged_count, expected.shown_unflagged_count);
  EXPECT_EQ(actual.shown_rated_at_least, expected.shown_rated_at_least);
  EXPECT_EQ(actual.folder_total, expected.folder_total);
  EXPECT_EQ(actual.folder_direct, expected.folder_direct);
  EXPECT_EQ(actual.total_size, expected.total_size);
  EXPECT_EQ(actual.filtered, expected.filtered);
  EXPECT_TRUE(actual == expected);
}

struct NamedQuery {
  std::string title;
  ViewQuery query;
  bool narrows = false;  // shows fewer files than the plain view, but some
};

ViewQuery base_query(const TextSet& uploaded) {
  ViewQuery query;
  query.now = calendar_ms(2024, 12, 31, 12, 0);
  query.uploaded_paths = uploaded;
  query.radius = 1500;
  return query;
}

std::vector<NamedQuery> query_table(const MediaProject& project, const TextSet& uploaded) {
  const ViewQuery base = base_query(uploaded);
  std::vector<NamedQuery> table;
  auto add = [&](std::string title, bool narrows, const std::function<void(ViewQuery&)>& change) {
    ViewQuery query = base;
    change(query);
    table.push_back({std::move(title), std::move(query), narrows});
  };
  add("plain", false, [](ViewQuery&) {});
  // Scope.
  add("project folder", false, [](ViewQuery& q) { q.folder = ""; });
  add("Trips", true, [](ViewQuery& q) { q.folder = "Trips"; });
  add("Trips only", true, [](ViewQuery& q) {
    q.folder = "Trips";
    q.filters.this_folder_only = true;
  });
  add("project folder only", true, [](ViewQuery& q) {
    q.folder = "";
    q.filters.this_folder_only = true;
  });
  add("Trips/Rome", true, [](ViewQuery& q) { q.folder = "Trips/Rome"; });
  add("trips, lower case", false, [](ViewQuery& q) { q.folder = "trips"; });
  add("inside the excluded Private", false, [](ViewQuery& q) { q.folder = "Private"; });
  add("inside Private/Sub", false, [](ViewQuery& q) { q.folder = "Private/Sub"; });
  add("manual folder", true, [](ViewQuery& q) { q.virtual_folder_id = "m1"; });
  add("smart folder", true, [](ViewQuery& q) { q.virtual_folder_id = "s1"; });
  add("smart folder with a broken date", false, [](ViewQuery& q) { q.virtual_folder_id = "s2"; });
  add("excluded manual folder selected", true, [](ViewQuery& q) { q.virtual_folder_id = "hidden"; });
  add("excluded smart folder selected", true, [](ViewQuery& q) { q.virtual_folder_id = "xs"; });
  add("no such folder", false, [](ViewQuery& q) { q.virtual_folder_id = "nope"; });
  add("id set", true, [&](ViewQuery& q) {
    q.id_set = TextSet();
    for (std::size_t i = 0; i < project.files.size(); i += 3) q.id_set->insert(project.files[i].id);
  });
  add("empty id set", false, [](ViewQuery& q) { q.id_set = TextSet(); });
  add("favourites section", true, [](ViewQuery& q) { q.favorites_section = true; });
  add("marked section", true, [](ViewQuery& q) { q.marked_section = true; });
  add("search", true, [](ViewQuery& q) { q.search = "  rome/IMG_1"; });
  add("search in upper case", true, [](ViewQuery& q) { q.search = "\u00c9T\u00c9"; });
  add("search for white space", false, [](ViewQuery& q) { q.search = " \u3000"; });
  add("date range", true, [](ViewQuery& q) {
    q.filters.dates.value = DateRange::Range{IsoDate{2024, 3, 1}, IsoDate{2024, 6, 30}};
  });
  add("date range from", true, [](ViewQuery& q) {
    q.filters.dates.value = DateRange::Range{IsoDate{2024, 10, 27}, std::nullopt};
  });
  add("date range to", true, [](ViewQuery& q) {
    q.filters.dates.value = DateRange::Range{std::nullopt, IsoDate{2023, 3, 31}};
  });
  add("empty date range", false, [](ViewQuery& q) { q.filters.dates.value = DateRange::Range{}; });
  add("last 60 days", true, [](ViewQuery& q) { q.filters.dates.value = DateRange::Last{60, DateUnit::Days}; });
  // Toolbar filters.
  add("types", true, [](ViewQuery& q) { q.filters.types = {"heic", "jpeg"}; });
  add("types in another spelling", true, [](ViewQuery& q) { q.filters.types = {" .JPG"}; });
  add("types naming RAW", true, [](ViewQuery& q) { q.filters.types = {"jpg", ".Cr3"}; });
  add("images", true, [](ViewQuery& q) { q.filters.kind = FilterKind::Images; });
  add("videos", true, [](ViewQuery& q) { q.filters.kind = FilterKind::Videos; });
  add("favourites", true, [](ViewQuery& q) { q.filters.favorites_only = true; });
  add("panoramas", true, [](ViewQuery& q) { q.filters.panoramas = true; });
  add("picks", true, [](ViewQuery& q) { q.filters.cull = CullFilter::Picks; });
  add("rejects", true, [](ViewQuery& q) { q.filters.cull = CullFilter::Rejects; });
  add("unflagged", true, [](ViewQuery& q) { q.filters.cull = CullFilter::Unflagged; });
  for (std::uint8_t stars = 1; stars <= 5; ++stars) {
    add("rated " + std::to_string(stars), true, [stars](ViewQuery& q) { q.filters.min_rating = stars; });
  }
  add("unflagged rated 3", true, [](ViewQuery& q) {
    q.filters.cull = CullFilter::Unflagged;
    q.filters.min_rating = 3;
  });
  add("a lowest rating of 0", true, [](ViewQuery& q) { q.filters.min_rating = 0; });
  add("uploaded", true, [](ViewQuery& q) { q.filters.uploaded = true; });
  add("uploaded or nearby", true, [](ViewQuery& q) {
    q.filters.uploaded = true;
    q.filters.nearby = true;
  });
  add("uploaded or nearby within 0 m", true, [](ViewQuery& q) {
    q.filters.uploaded = true;
    q.filters.nearby = true;
    q.radius = 0;
  });
  add("not uploaded", true, [](ViewQuery& q) { q.filters.uploaded = false; });
  add("nothing uploaded", false, [](ViewQuery& q) { q.uploaded_paths.reset(); });
  add("no stacking", false, [](ViewQuery& q) { q.stack_raw_pairs = false; });
  // Orders and groups.
  for (SortKey sort : {SortKey::Name, SortKey::Captured, SortKey::Modified, SortKey::Size, SortKey::Kind,
                       SortKey::Rating}) {
    for (bool ascending : {true, false}) {
      add(std::string("sorted by ") + std::string(to_string(sort)) + (ascending ? " up" : " down"), false,
          [=](ViewQuery& q) {
            q.sort = sort;
            q.ascending = ascending;
          });
    }
  }
  for (GroupBy group : {GroupBy::Day, GroupBy::Month, GroupBy::Kind, GroupBy::Folder, GroupBy::Rating,
                        GroupBy::Location}) {
    add(std::string("grouped by ") + std::string(to_string(group)), false, [=](ViewQuery& q) {
      q.group = group;
      q.sort = SortKey::Captured;
    });
  }
  add("grouped by folder inside Trips", true, [](ViewQuery& q) {
    q.folder = "Trips";
    q.group = GroupBy::Folder;
  });
  add("everything at once", true, [](ViewQuery& q) {
    q.folder = "Trips";
    q.search = "img";
    q.filters.kind = FilterKind::Images;
    q.filters.min_rating = 2;
    q.filters.dates.value = DateRange::Range{IsoDate{2023, 6, 1}, std::nullopt};
    q.sort = SortKey::Captured;
    q.ascending = false;
    q.group = GroupBy::Day;
  });
  return table;
}

TEST(LibraryView, EveryFilterSortAndGroupAgreesWithAPlainReading) {
  in_berlin([] {
    const MediaProject project = generated_project(400, 7);
    const TextSet uploaded = uploaded_paths_of(project);
    const std::vector<NamedQuery> table = query_table(project, uploaded);
    const LibraryView plain = reference_view(project, table.front().query);
    const std::uint64_t plain_count = plain.order.size() + plain.raw_pairs.size();
    ASSERT_FALSE(plain.raw_pairs.empty());
    for (const NamedQuery& named : table) {
      const LibraryView expected = reference_view(project, named.query);
      expect_same_view(evaluate_view_files(project, named.query), expected, named.title);
      if (named.narrows) {
        // The generated files give every filter something to drop and something to keep.
        const std::uint64_t count = expected.order.size() + expected.raw_pairs.size();
        EXPECT_GT(count, 0u) << named.title;
        EXPECT_LT(count, plain_count) << named.title;
      }
    }
  });
}

TEST(LibraryView, LargeProjectsAgreeWithThePlainReadingToo) {
  // Enough files for several stretches of the data-parallel passes and several runs of
  // the parallel sort.
  in_berlin([] {
    const MediaProject project = generated_project(13'000, 11);
    const TextSet uploaded = uploaded_paths_of(project);
    for (const NamedQuery& named : query_table(project, uploaded)) {
      const bool wanted = named.title == "plain" || named.title == "sorted by captured down" ||
                          named.title == "sorted by kind up" || named.title == "uploaded or nearby" ||
                          named.title == "grouped by day" || named.title == "date range";
      if (!wanted) continue;
      expect_same_view(evaluate_view_files(project, named.query), reference_view(project, named.query), named.title);
    }
  });
}

// --- The edge cases, one by one ----------------------------------------------------

TEST(LibraryView, AMissingVirtualFolderOrAnEmptyIdSetShowsNothing) {
  in_berlin([] {
    const MediaProject project = project_of({file_at("a.jpg"), file_at("b.jpg")});
    for (int variant = 0; variant < 2; ++variant) {
      ViewQuery query;
      if (variant == 0) query.virtual_folder_id = "gone";
      if (variant == 1) query.id_set = TextSet();
      const LibraryView view = evaluate_view_files(project, query);
      EXPECT_TRUE(view.order.empty());
      EXPECT_EQ(view.scope_count, 0u);
      EXPECT_EQ(view.folder_total, 0u);
      ASSERT_EQ(view.groups.size(), 1u);
      EXPECT_EQ(view.groups[0].key, "all");
      EXPECT_EQ(view_status_label(view, false, false, false), "0 files \u00b7 0 bytes");
    }
  });
}

TEST(LibraryView, ExcludedFoldersHideTheirFilesUnlessBrowsedInto) {
  in_berlin([] {
    MediaProject project = project_of({file_at("a.jpg"), file_at("Private/b.jpg"), file_at("Private/Sub/c.jpg"),
                                       file_at("Privateer/d.jpg"), file_at("private/e.jpg")});
    project.excluded_paths = {std::string(kRoot) + "/Private/"};
    struct Case {
      std::optional<std::string> folder;
      std::vector<std::string> shown;
    };
    const Case cases[] = {
        {std::nullopt, {"a.jpg", "Privateer/d.jpg", "private/e.jpg"}},
        {"", {"a.jpg", "Privateer/d.jpg", "private/e.jpg"}},
        {"Private", {"Private/b.jpg", "Private/Sub/c.jpg"}},
        {"Private/Sub", {"Private/Sub/c.jpg"}},
        {"private", {"private/e.jpg"}},  // another folder on this system
    };
    for (const Case& c : cases) {
      ViewQuery query;
      query.folder = c.folder;
      EXPECT_EQ(shown_paths(project, evaluate_view_files(project, query)), c.shown) << c.folder.value_or("(none)");
    }
  });
}

TEST(LibraryView, FolderCountsAndThisFolderOnly) {
  in_berlin([] {
    const MediaProject project = project_of({file_at("a.jpg"), file_at("Trips/b.jpg"), file_at("Trips/Rome/c.jpg"),
                                             file_at("Trips/Rome/d.mov", MediaKind::Video), file_at("trips/e.jpg")});
    struct Case {
      std::optional<std::string> folder;
      bool this_folder_only;
      std::uint64_t total;
      std::uint64_t direct;
      std::uint64_t shown;
      bool filtered;
    };
    const Case cases[] = {
        {std::nullopt, false, 5, 0, 5, false},
        {std::nullopt, true, 5, 0, 5, false},  // no folder: nothing to keep to
        {"", false, 5, 1, 5, false},
        {"", true, 5, 1, 1, true},
        {"Trips", false, 3, 1, 3, false},
        {"Trips", true, 3, 1, 1, true},
        {"Trips/Rome", false, 2, 2, 2, false},
        {"trips", false, 1, 1, 1, false},
    };
    for (const Case& c : cases) {
      ViewQuery query;
      query.folder = c.folder;
      query.filters.this_folder_only = c.this_folder_only;
      const LibraryView view = evaluate_view_files(project, query);
      const std::string title = c.folder.value_or("(none)") + (c.this_folder_only ? " only" : "");
      EXPECT_EQ(view.folder_total, c.total) << title;
      EXPECT_EQ(view.folder_direct, c.direct) << title;
      EXPECT_EQ(view.order.size(), c.shown) << title;
      EXPECT_EQ(view.filtered, c.filtered) << title;
    }
  });
}

TEST(LibraryView, FlagAndRatingFiltersKeepPhotosOnly) {
  in_berlin([] {
    std::vector<MediaFile> files = {file_at("a.jpg"), file_at("b.jpg"), file_at("c.jpg"), file_at("d.jpg"),
                                    file_at("e.mov", MediaKind::Video), file_at("f.jpg")};
    files[0].rating = 3;
    files[1].rating = 4;
    files[1].flag = Flag::Pick;
    files[2].rating = 2;
    files[3].rating = 5;
    files[3].flag = Flag::Reject;
    files[4].rating = 5;
    const MediaProject project = project_of(files);
    struct Case {
      std::optional<CullFilter> cull;
      std::optional<std::uint8_t> min_rating;
      std::vector<std::string> shown;
    };
    const Case cases[] = {
        {CullFilter::Unflagged, 3, {"a.jpg"}},
        {CullFilter::Unflagged, std::nullopt, {"a.jpg", "c.jpg", "f.jpg"}},
        {CullFilter::Picks, std::nullopt, {"b.jpg"}},
        {CullFilter::Rejects, 5, {"d.jpg"}},
        {std::nullopt, 4, {"b.jpg", "d.jpg"}},  // the video's five stars do not count
        // A lowest rating of 0 shows every photo and nothing else; one above five stars
        // leaves no photo to show.
        {std::nullopt, 0, {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "f.jpg"}},
        {CullFilter::Unflagged, 0, {"a.jpg", "c.jpg", "f.jpg"}},
        {std::nullopt, 6, {}},
    };
    for (const Case& c : cases) {
      ViewQuery query;
      query.filters.cull = c.cull;
      query.filters.min_rating = c.min_rating;
      EXPECT_EQ(shown_paths(project, evaluate_view_files(project, query)), c.shown)
          << (c.cull ? to_string(*c.cull) : "any") << " " << int(c.min_rating.value_or(99));
    }
    // The counts cover the scope photos whatever the filters keep.
    ViewQuery query;
    query.filters.cull = CullFilter::Picks;
    const LibraryView view = evaluate_view_files(project, query);
    EXPECT_EQ(view.pick_count, 1u);
    EXPECT_EQ(view.reject_count, 1u);
    EXPECT_EQ(view.unflagged_count, 3u);
    EXPECT_EQ(view.rated_at_least, (std::array<std::uint64_t, 5>{4, 4, 3, 2, 1}));
    EXPECT_EQ(view.shown_pick_count, 1u);
    EXPECT_EQ(view.shown_unflagged_count, 0u);
    EXPECT_EQ(view.shown_rated_at_least, (std::array<std::uint64_t, 5>{1, 1, 1, 1, 0}));
  });
}

TEST(LibraryView, UploadedFilesAndThoseNearThem) {
  in_berlin([] {
    const GpsPosition rome{41.9028, 12.4964};
    std::vector<MediaFile> files = {
        file_at("up.jpg"),                                 // uploaded, in Rome
        file_at("near.jpg"),                               // 890 m away
        file_at("far.jpg"),                                // 11 km away
        file_at("nowhere.jpg"),                            // no location
        file_at("near.pdf", MediaKind::Document),          // near, but no photo or video
        file_at("clip.mov", MediaKind::Video),             // near
        file_at("UP.JPG"),                                 // the uploaded path in other letters
    };
    files[0].gps = rome;
    files[1].gps = GpsPosition{41.9108, 12.4964};
    files[2].gps = GpsPosition{42.0028, 12.4964};
    files[4].gps = rome;
    files[5].gps = GpsPosition{41.9028, 12.5004};
    files[6].gps = rome;
    const MediaProject project = project_of(files);
    ViewQuery query;
    query.uploaded_paths = TextSet{std::string(kRoot) + "/up.jpg"};
    query.radius = 1000;

    LibraryView view = evaluate_view_files(project, query);
    EXPECT_EQ(view.uploaded_count, 1u);
    EXPECT_EQ(view.not_uploaded_count, 5u);
    EXPECT_EQ(view.uploaded_or_nearby_count, 4u);  // up, near, clip and UP.JPG

    query.filters.uploaded = true;
    EXPECT_EQ(shown_paths(project, evaluate_view_files(project, query)), (std::vector<std::string>{"up.jpg"}));
    query.filters.nearby = true;
    EXPECT_EQ(shown_paths(project, evaluate_view_files(project, query)),
              (std::vector<std::string>{"clip.mov", "near.jpg", "UP.JPG", "up.jpg"}));
    query.radius = 500;
    EXPECT_EQ(shown_paths(project, evaluate_view_files(project, query)),
              (std::vector<std::string>{"clip.mov", "UP.JPG", "up.jpg"}));
    query.filters.uploaded = false;
    EXPECT_EQ(shown_paths(project, evaluate_view_files(project, query)),
              (std::vector<std::string>{"clip.mov", "far.jpg", "near.jpg", "nowhere.jpg", "UP.JPG"}));
  });
}

TEST(LibraryView, RawTypesStopStackingAndStackedFilesStillCount) {
  in_berlin([] {
    std::vector<MediaFile> files = {file_at("IMG_1.CR3"), file_at("IMG_1.jpg"), file_at("IMG_2.jpg")};
    files[0].size = 25'000'000;
    files[1].size = 4'000'000;
    files[2].size = 1'000'000;
    files[0].flag = Flag::Pick;  // hidden behind its picture, so not among the shown picks
    const MediaProject project = project_of(files);
    ViewQuery query;
    LibraryView view = evaluate_view_files(project, query);
    EXPECT_EQ(shown_paths(project, view), (std::vector<std::string>{"IMG_1.jpg", "IMG_2.jpg"}));
    EXPECT_EQ(view.raw_pairs, (RawPartners{{"p:IMG_1.jpg", "p:IMG_1.CR3"}}));
    EXPECT_EQ(view.total_size, 30'000'000u);
    EXPECT_EQ(view.shown_pick_count, 0u);
    EXPECT_EQ(view.pick_count, 1u);
    EXPECT_EQ(view_status_label(view, false, false, false),
              "3 files \u00b7 1 RAW+JPEG pair stacked \u00b7 30.0 MB");

    for (const char* raw : {"CR3", "cr3", ".Cr3", " .CR3 "}) {
      query.filters.types = {"jpg", raw};
      view = evaluate_view_files(project, query);
      EXPECT_EQ(shown_paths(project, view), (std::vector<std::string>{"IMG_1.CR3", "IMG_1.jpg", "IMG_2.jpg"})) << raw;
      EXPECT_TRUE(view.raw_pairs.empty()) << raw;
    }
    query.filters.types = {"jpg"};
    query.stack_raw_pairs = false;
    EXPECT_EQ(shown_paths(project, evaluate_view_files(project, query)),
              (std::vector<std::string>{"IMG_1.jpg", "IMG_2.jpg"}));
  });
}

TEST(LibraryView, DescendingOrderReversesTheTieBreakToo) {
  in_berlin([] {
    std::vector<MediaFile> files = {file_at("b/x.jpg"), file_at("a/x.jpg"), file_at("c/y.jpg")};
    for (MediaFile& file : files) file.captured = calendar_ms(2024, 5, 1, 12, 0);
    files[2].captured = calendar_ms(2024, 5, 1, 11, 0);
    const MediaProject project = project_of(files);
    ViewQuery query;
    query.sort = SortKey::Captured;
    EXPECT_EQ(shown_paths(project, evaluate_view_files(project, query)),
              (std::vector<std::string>{"c/y.jpg", "a/x.jpg", "b/x.jpg"}));
    query.ascending = false;
    EXPECT_EQ(shown_paths(project, evaluate_view_files(project, query)),
              (std::vector<std::string>{"b/x.jpg", "a/x.jpg", "c/y.jpg"}));
  });
}

TEST(LibraryView, FormatsByCountThenByExtension) {
  in_berlin([] {
    std::vector<MediaFile> files = {file_at("a.png"), file_at("b.jpg"), file_at("c.JPG"), file_at("d.heic"),
                                    file_at("e.heic"), file_at("README", MediaKind::Other), file_at("f.gif")};
    files[2].extension = ".JPG";
    files[1].extension = "..jpg";
    const LibraryView view = evaluate_view_files(project_of(files), ViewQuery{});
    EXPECT_EQ(view.formats, (std::vector<std::pair<std::string, std::uint64_t>>{
                                {"heic", 2}, {"jpg", 2}, {"", 1}, {"gif", 1}, {"png", 1}}));
    EXPECT_EQ(view.kind_counts, (std::map<MediaKind, std::uint64_t>{{MediaKind::Image, 6}, {MediaKind::Other, 1}}));
  });
}

TEST(LibraryView, DaysOfTheViewFollowTheLocalClock) {
  in_berlin([] {
    // Modified at 22:30 UTC: 23:30 in winter, 00:30 of the next day in summer.
    std::vector<MediaFile> files = {file_at("a.jpg"), file_at("b.jpg")};
    files[0].modified = calendar_ms(2024, 3, 30, 22, 30);
    files[1].modified = calendar_ms(2024, 3, 31, 22, 30);
    ViewQuery query;
    query.group = GroupBy::Day;
    query.sort = SortKey::Captured;
    const LibraryView view = evaluate_view_files(project_of(files), query);
    ASSERT_EQ(view.groups.size(), 2u);
    EXPECT_EQ(view.groups[0].title, "30 Mar 2024");
    EXPECT_EQ(view.groups[0].detail, "23:30");
    EXPECT_EQ(view.groups[1].title, "1 Apr 2024");
    EXPECT_EQ(view.groups[1].detail, "00:30");
    // A date filter reads the same local days.
    query.filters.dates.value = DateRange::Range{IsoDate{2024, 3, 31}, IsoDate{2024, 3, 31}};
    EXPECT_TRUE(evaluate_view_files(project_of(files), query).order.empty());
  });
}

// --- Labels ---------------------------------------------------------------------------

TEST(ViewLabels, StatusOfTheView) {
  LibraryView view;
  view.order.assign(3, 0);
  view.folder_total = 120;
  view.folder_direct = 40;
  view.total_size = 4'500'000;
  view.filtered = true;
  EXPECT_EQ(view_status_label(view, true, true, true), "3 of 120 files \u00b7 4.5 MB \u00b7 subfolders hidden");
  EXPECT_EQ(view_status_label(view, false, true, true), "3 of 120 files \u00b7 4.5 MB");
  view.raw_pairs = {{"a", "b"}, {"c", "d"}};
  view.shown_pick_count = 2;
  view.shown_reject_count = 1;
  EXPECT_EQ(view_status_label(view, true, false, true),
            "5 of 120 files \u00b7 2 RAW+JPEG pairs stacked \u00b7 4.5 MB \u00b7 2 picks \u00b7 1 reject");

  view.filtered = false;
  view.raw_pairs.clear();
  view.shown_pick_count = 0;
  view.order.assign(1234, 0);
  view.folder_total = 3000;
  view.folder_direct = 1766;
  struct Case {
    bool in_folder;
    bool hide_subfolders;
    bool count_subfolders;
    const char* label;
  };
  const Case cases[] = {
      {true, false, true, "1,234 files \u00b7 1,234 in subfolders \u00b7 4.5 MB \u00b7 1 reject"},
      {true, true, true, "1,234 files \u00b7 4.5 MB \u00b7 1 reject"},
      {true, false, false, "1,234 files \u00b7 4.5 MB \u00b7 1 reject"},
      {false, false, true, "1,234 files \u00b7 4.5 MB \u00b7 1 reject"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(view_status_label(view, c.in_folder, c.hide_subfolders, c.count_subfolders), c.label);
  }
  view.order.assign(1, 0);
  view.folder_direct = 3000;
  view.shown_reject_count = 0;
  view.total_size = 1;
  EXPECT_EQ(view_status_label(view, true, false, true), "1 file \u00b7 1 byte");
}

TEST(ViewLabels, ASearchInAFolderWithSubfoldersHidden) {
  in_berlin([] {
    std::vector<MediaFile> files;
    for (int i = 0; i < 117; ++i) {
      files.push_back(file_at("Trips/" + std::string(i < 3 ? "beach_" : "city_") + std::to_string(i) + ".jpg"));
    }
    for (const char* name : {"beach_x.jpg", "city_x.jpg", "city_y.jpg"}) files.push_back(file_at(std::string("Trips/Rome/") + name));
    ViewQuery query;
    query.folder = "Trips";
    query.filters.this_folder_only = true;
    query.search = "BEACH";
    const LibraryView view = evaluate_view_files(project_of(files), query);
    EXPECT_EQ(view_status_label(view, true, true, true), "3 of 120 files \u00b7 3 KB \u00b7 subfolders hidden");
  });
}

TEST(ViewLabels, SelectionTexts) {
  EXPECT_EQ(selection_status_label(3, 120, 12'400'000, 0, 0), "3 of 120 files selected \u00b7 12.4 MB");
  EXPECT_EQ(selection_status_label(1, 1, 1, 2, 1), "1 of 1 file selected \u00b7 1 byte \u00b7 2 picks \u00b7 1 reject");
  EXPECT_EQ(selection_status_label(1234, 5678, 0, 0, 1), "1,234 of 5,678 files selected \u00b7 0 bytes \u00b7 1 reject");

  const MediaFile photo = file_at("a.jpg");
  const MediaFile video = file_at("b.mov", MediaKind::Video);
  const MediaFile song = file_at("c.mp3", MediaKind::Audio);
  struct Case {
    std::vector<MediaFile> files;
    std::uint64_t count;
    const char* label;
  };
  const Case cases[] = {
      {{photo, video}, 2, "2 files selected"},
      {{photo}, 1, "1 photo selected"},
      {{photo, photo, photo}, 3, "3 photos selected"},
      {{video, video}, 2, "2 videos selected"},
      {{song}, 1, "1 file selected"},
      {{}, 0, "0 files selected"},
      {{photo}, 1200, "1,200 photos selected"},
  };
  for (const Case& c : cases) EXPECT_EQ(selection_count_label(c.files, c.count), c.label);
}

TEST(NearbyFiles, WithinTheRadiusOfSomeAnchor) {
  const GpsPosition rome{41.9028, 12.4964};
  const std::vector<GpsPosition> anchors = {rome, {-33.8688, 151.2093}};
  const std::vector<GpsPosition> candidates = {
      {41.9028, 12.4964},    // the anchor's own place
      {41.9108, 12.4964},    // 890 m north
      {41.9128, 12.4964},    // 1.1 km north
      {-33.8688, 151.2183},  // 830 m east of the other anchor
      {-41.9028, 12.4964},   // the other hemisphere
  };
  EXPECT_EQ(files_near_uploads(anchors, candidates, 1000), (std::vector<bool>{true, true, false, true, false}));
  EXPECT_EQ(files_near_uploads(anchors, candidates, 500), (std::vector<bool>{true, false, false, false, false}));
  EXPECT_EQ(files_near_uploads(anchors, candidates, 0), (std::vector<bool>(5, false)));
  EXPECT_EQ(files_near_uploads({}, candidates, 1000), (std::vector<bool>(5, false)));
  EXPECT_EQ(files_near_uploads(anchors, {}, 1000), std::vector<bool>());
  // Every candidate against every anchor, by a plain distance.
  std::mt19937 random(3);
  std::vector<GpsPosition> many_anchors;
  std::vector<GpsPosition> many_candidates;
  for (int i = 0; i < 300; ++i) {
    auto near_rome = [&] {
      return GpsPosition{41.9 + static_cast<double>(random() % 2000) * 1e-4,
                         12.5 + static_cast<double>(random() % 2000) * 1e-4};
    };
    many_anchors.push_back(near_rome());
    many_candidates.push_back(near_rome());
  }
  const std::vector<bool> near = files_near_uploads(many_anchors, many_candidates, 700);
  for (std::size_t c = 0; c < many_candidates.size(); ++c) {
    const bool expected = std::ranges::any_of(many_anchors, [&](const GpsPosition& anchor) {
      return straight_metres(anchor, many_candidates[c]) <= 700;
    });
    EXPECT_EQ(near[c], expected) << c;
  }
}

TEST(NearbyFiles, APositionThatIsNotANumberIsNeverNear) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  const GpsPosition rome{41.9028, 12.4964};
  const std::vector<GpsPosition> anchors = {rome, {nan, 12.4964}, {nan, nan}};
  const std::vector<GpsPosition> candidates = {{nan, nan}, {41.9028, nan}, {infinity, 0}, {-infinity, infinity}, rome};
  // Radii small enough for one grid cell and large enough for the whole earth.
  for (double radius : {1000.0, 7e6, 1e9}) {
    EXPECT_EQ(files_near_uploads(anchors, candidates, radius), (std::vector<bool>{false, false, false, false, true}))
        << radius;
    EXPECT_EQ(files_near_uploads(std::vector<GpsPosition>{{nan, nan}}, candidates, radius), std::vector<bool>(5, false))
        << radius;
  }

  // In the view: such a file is neither shown as nearby nor counted.
  in_berlin([&] {
    std::vector<MediaFile> files = {file_at("up.jpg"), file_at("lost.jpg"), file_at("close.jpg")};
    files[0].gps = rome;
    files[1].gps = GpsPosition{nan, nan};
    files[2].gps = GpsPosition{41.9030, 12.4964};
    const MediaProject project = project_of(files);
    ViewQuery query;
    query.uploaded_paths = TextSet{files[0].path};
    query.filters.uploaded = true;
    query.filters.nearby = true;
    query.radius = 7e6;
    const LibraryView view = evaluate_view_files(project, query);
    EXPECT_EQ(shown_paths(project, view), (std::vector<std::string>{"close.jpg", "up.jpg"}));
    EXPECT_EQ(view.uploaded_or_nearby_count, 2u);
  });
}

}  // namespace
}  // namespace fotarium::core
