#include "core/view/view_groups.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "core/text/calendar.h"
#include "core/text/dates.h"
#include "core/text/natural_order.h"
#include "core/text/numbers.h"
#include "core/view/location.h"
#include "core/view/mark_labels.h"
#include "core/view/view_order.h"

namespace fotarium::core {

namespace {

// The local calendar day of a date: whole seconds, then whole days, each rounded down;
// a day outside the calendar (or not a number) counts as 1970-01-01.
std::int64_t local_day(double date) {
  const std::int64_t ms = saturating_i64(std::floor(date));
  const std::int64_t day = floor_div(floor_div(ms, 1000), 86'400);
  if (day < first_calendar_day || day > last_calendar_day) return 0;
  return day;
}

// The dates of the shown files, by file position; the other entries stay unset.
std::vector<double> shown_dates(std::span<const MediaFile> files, std::span<const std::uint64_t> shown) {
  std::vector<double> dates(files.size(), 0.0);
  for (std::uint64_t position : shown) dates[position] = view_file_date(files[position]);
  return dates;
}

// Groups keyed by a number that stands for exactly one text key, so that the key and
// title are made once per group rather than once per file. Consecutive files of the
// sorted list mostly share a group, so the last group is tried before the map.
class NumberedGroups {
 public:
  template <typename MakeGroup>
  void add(std::int64_t number, std::uint64_t position, MakeGroup make_group) {
    if (!groups_.empty() && number == last_number_) {
      groups_[last_index_].members.push_back(position);
      return;
    }
    auto [found, added] = indexes_.try_emplace(number, groups_.size());
    if (added) groups_.push_back(make_group());
    last_number_ = number;
    last_index_ = found->second;
    groups_[last_index_].members.push_back(position);
  }

  std::vector<ViewGroup> take() { return std::move(groups_); }

 private:
  std::vector<ViewGroup> groups_;
  std::unordered_map<std::int64_t, std::size_t> indexes_;
  std::int64_t last_number_ = 0;
  std::size_t last_index_ = 0;
};

// The earliest and latest of the members' dates, which is all that format_time_span
// reads of a list.
std::optional<std::string> members_time_span(const ViewGroup& group, std::span<const double> dates) {
  double earliest = std::numeric_limits<double>::quiet_NaN();
  double latest = earliest;
  for (std::uint64_t position : group.members) {
    const double date = dates[position];
    if (std::isnan(date)) continue;
    if (std::isnan(earliest) || date < earliest) earliest = date;
    if (std::isnan(latest) || date > latest) latest = date;
  }
  const double ends[] = {earliest, latest};
  return format_time_span(ends);
}

std::vector<ViewGroup> group_by_day(std::span<const std::uint64_t> shown, std::span<const double> dates) {
  NumberedGroups groups;
  for (std::uint64_t position : shown) {
    const std::int64_t day = local_day(dates[position]);
    groups.add(day, position, [day] {
      const CalendarDate date = civil_from_days(day);
      return ViewGroup{fmt::format("day:{:04}-{:02}-{:02}", date.year, date.month, date.day),
                       fmt::format("{} {} {}", date.day, short_month_names[date.month - 1], date.year),
                       {},
                       std::nullopt};
    });
  }
  std::vector<ViewGroup> made = groups.take();
  // The header names the day already; the detail keeps only the times of day.
  for (ViewGroup& group : made) {
    const std::optional<std::string> span = members_time_span(group, dates);
    if (!span) continue;
    const std::size_t comma = span->find(", ");
    if (comma != std::string::npos) group.detail = span->substr(comma + 2);
  }
  return made;
}

std::vector<ViewGroup> group_by_month(std::span<const std::uint64_t> shown, std::span<const double> dates) {
  NumberedGroups groups;
  for (std::uint64_t position : shown) {
    const double date = dates[position];
    const CalendarDate day = civil_from_days(local_day(date));
    const std::int64_t month = static_cast<std::int64_t>(day.year) * 12 + day.month - 1;
    groups.add(month, position, [&] {
      return ViewGroup{fmt::format("month:{}-{:02}", day.year, day.month), format_month_year(date), {}, std::nullopt};
    });
  }
  return groups.take();
}

std::string_view kind_title(MediaKind kind) {
  switch (kind) {
    case MediaKind::Video: return "Videos";
    case MediaKind::Image: return "Images";
    case MediaKind::Audio: return "Audio";
    case MediaKind::Document: return "Documents";
    case MediaKind::Other: return "Other";
  }
  return "Other";
}

std::vector<ViewGroup> group_by_kind(std::span<const MediaFile> files, std::span<const std::uint64_t> shown) {
  NumberedGroups groups;
  for (std::uint64_t position : shown) {
    const MediaKind kind = files[position].kind;
    groups.add(static_cast<std::int64_t>(kind), position, [kind] {
      const std::string title(kind_title(kind));
      return ViewGroup{title, title, {}, std::nullopt};
    });
  }
  return groups.take();
}

std::vector<ViewGroup> group_by_rating(std::span<const MediaFile> files, std::span<const std::uint64_t> shown) {
  GroupPositions positions;
  std::vector<ViewGroup> groups;
  std::vector<std::uint8_t> orders;  // the rating order of each group
  // The group of each rating (or none, at 256) and flag state (none, pick, reject), once
  // it has been met, so that the labels are made once per mark rather than per file.
  constexpr std::size_t kUnknown = std::numeric_limits<std::size_t>::max();
  std::vector<std::size_t> group_of_mark(257 * 3, kUnknown);
  for (std::uint64_t position : shown) {
    const MediaFile& file = files[position];
    const std::size_t rating = file.rating ? *file.rating : 256;
    const std::size_t flag = file.flag ? static_cast<std::size_t>(*file.flag) + 1 : 0;
    std::size_t& known = group_of_mark[rating * 3 + flag];
    if (known != kUnknown) {
      groups[known].members.push_back(position);
      continue;
    }
    RatingGroup mark = rating_group(file.rating, file.flag);
    const auto found = positions.find(mark.key);
    if (found == positions.end()) orders.push_back(mark.order);
    known = found == positions.end() ? groups.size() : found->second;
    add_to_group(positions, groups, std::move(mark.key), std::move(mark.title), position);
  }
  std::vector<std::size_t> indexes(groups.size());
  for (std::size_t i = 0; i < indexes.size(); ++i) indexes[i] = i;
  std::ranges::stable_sort(indexes, [&](std::size_t a, std::size_t b) { return orders[a] < orders[b]; });
  std::vector<ViewGroup> sorted;
  sorted.reserve(groups.size());
  for (std::size_t i : indexes) sorted.push_back(std::move(groups[i]));
  return sorted;
}

// Whether a file's position can be placed on the map: finite, within the ranges of
// latitude and longitude, and not the (0, 0) that cameras write when they know nothing.
bool is_map_point(const std::optional<GpsPosition>& gps) {
  if (!gps) return false;
  const double latitude = gps->latitude;
  const double longitude = gps->longitude;
  if (!std::isfinite(latitude) || !std::isfinite(longitude)) return false;
  if (std::fabs(latitude) > 90 || std::fabs(longitude) > 180) return false;
  return !(latitude == 0 && longitude == 0);
}

ViewGroup place_group(const GpsPosition& centre) {
  const double latitude = centre.latitude;
  const double longitude = centre.longitude;
  return ViewGroup{fmt::format("place:{:.5f},{:.5f}", latitude, longitude),
                   fmt::format("{:.5f}\u00b0 {}, {:.5f}\u00b0 {}", std::fabs(latitude), latitude < 0 ? "S" : "N",
                               std::fabs(longitude), longitude < 0 ? "W" : "E"),
                   {},
                   std::nullopt};
}

std::vector<ViewGroup> group_by_location(std::span<const MediaFile> files, std::span<const std::uint64_t> shown,
                                         double radius_metres, std::span<const double> dates) {
  // Places are found over the whole project, so that a file keeps its place while
  // filters change which of its neighbours are shown.
  constexpr std::uint64_t kNoPlace = std::numeric_limits<std::uint64_t>::max();
  std::vector<GpsPosition> points;
  std::vector<std::uint64_t> point_of_file(files.size(), kNoPlace);
  for (std::uint64_t i = 0; i < files.size(); ++i) {
    if (!is_map_point(files[i].gps)) continue;
    point_of_file[i] = points.size();
    points.push_back(*files[i].gps);
  }
  const PlaceGroups places = group_places(points, radius_metres);

  NumberedGroups place_groups;
  ViewGroup no_location{"none", "No Location", {}, std::nullopt};
  ViewGroup unread{"unknown", "Reading Locations\u2026", {}, std::nullopt};
  for (std::uint64_t position : shown) {
    const std::uint64_t point = point_of_file[position];
    if (point != kNoPlace) {
      const std::uint64_t place = places.place_of_point[point];
      place_groups.add(static_cast<std::int64_t>(place), position, [&] { return place_group(places.centres[place]); });
      continue;
    }
    const MediaFile& file = files[position];
    const bool photo_or_video = file.kind == MediaKind::Image || file.kind == MediaKind::Video;
    // A photo or video whose metadata is still being read may yet turn out to have a place.
    if (photo_or_video && !file.width) {
      unread.members.push_back(position);
    } else {
      no_location.members.push_back(position);
    }
  }
  std::vector<ViewGroup> groups = place_groups.take();
  for (ViewGroup& group : groups) group.detail = members_time_span(group, dates);
  if (!no_location.members.empty()) groups.push_back(std::move(no_location));
  if (!unread.members.empty()) groups.push_back(std::move(unread));
  return groups;
}

// The folder of a relative path: everything before its last "/", empty at the top level.
std::string_view folder_of(std::string_view relative_path) {
  const std::size_t cut = relative_path.rfind('/');
  return cut == std::string_view::npos ? std::string_view() : relative_path.substr(0, cut);
}

std::string_view last_component(std::string_view path) {
  const std::size_t cut = path.rfind('/');
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

bool is_utf8_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// A folder's title below the selected folder: its path with the selected folder and the
// "/" after it cut off, or the whole path when the cut would split a character or pass
// the end.
std::string title_below(std::string_view path, std::string_view selected) {
  const std::size_t cut = selected.size() + 1;
  if (cut > path.size()) return std::string(path);
  if (cut < path.size() && is_utf8_continuation(path[cut])) return std::string(path);
  return std::string(path.substr(cut));
}

// A decimal number as the place keys write it, and nothing more: an optional sign,
// digits with an optional point, an optional exponent.
std::optional<double> read_decimal(std::string_view text) {
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  // from_chars also reads "inf" and "nan", which are no coordinates.
  for (char c : text) {
    const bool allowed = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
    if (!allowed) return std::nullopt;
  }
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::vector<ViewGroup> group_by_folder(std::span<const MediaFile> files, std::span<const std::uint64_t> shown,
                                       std::string_view folder, std::string_view project_name) {
  // Keyed by the folder itself, a view into the file's own path, so that no key text is
  // made for each file; the group's key is made once, when the group is.
  std::unordered_map<std::string_view, std::size_t> positions;
  std::vector<ViewGroup> groups;
  std::vector<std::string_view> paths;  // each group's folder, as written in its first member
  for (std::uint64_t position : shown) {
    const std::string_view path = folder_of(files[position].relative_path);
    auto [found, added] = positions.try_emplace(path, groups.size());
    if (added) {
      groups.push_back(ViewGroup{"folder:" + std::string(path), std::string(), {}, std::nullopt});
      paths.push_back(path);
    }
    groups[found->second].members.push_back(position);
  }

  std::vector<std::size_t> indexes(groups.size());
  for (std::size_t i = 0; i < indexes.size(); ++i) indexes[i] = i;
  std::ranges::stable_sort(indexes, [&](std::size_t a, std::size_t b) {
    return compare_folder_paths(paths[a], paths[b]) < 0;
  });

  const std::string fallback = folder.empty() ? std::string(project_name) + " (top level)"
                                              : std::string(last_component(folder)) + " (this folder)";
  std::vector<ViewGroup> sorted;
  sorted.reserve(groups.size());
  for (std::size_t i : indexes) {
    ViewGroup& group = groups[i];
    const std::string_view path = paths[i];
    if (folder.empty()) {
      group.title = std::string(path);
    } else if (path == folder) {
      group.title = fallback;
    } else {
      group.title = title_below(path, folder);
    }
    if (group.title.empty()) group.title = fallback;
    sorted.push_back(std::move(group));
  }
  return sorted;
}

std::vector<ViewGroup> group_view_files(std::span<const MediaFile> files, std::span<const std::uint64_t> shown,
                                        GroupBy group, std::string_view folder, std::string_view project_name,
                                        double radius_metres, std::span<const double> dates) {
  switch (group) {
    case GroupBy::None: {
      ViewGroup all{"all", std::string(), {shown.begin(), shown.end()}, std::nullopt};
      return {std::move(all)};
    }
    case GroupBy::Day: return group_by_day(shown, dates);
    case GroupBy::Month: return group_by_month(shown, dates);
    case GroupBy::Kind: return group_by_kind(files, shown);
    case GroupBy::Folder: return group_by_folder(files, shown, folder, project_name);
    case GroupBy::Rating: return group_by_rating(files, shown);
    case GroupBy::Location: return group_by_location(files, shown, radius_metres, dates);
  }
  return {};
}

std::vector<ViewGroup> group_view_files(std::span<const MediaFile> files, std::span<const std::uint64_t> shown,
                                        GroupBy group, std::string_view folder, std::string_view project_name,
                                        double radius_metres) {
  const bool uses_dates = group == GroupBy::Day || group == GroupBy::Month || group == GroupBy::Location;
  const std::vector<double> dates = uses_dates ? shown_dates(files, shown) : std::vector<double>();
  return group_view_files(files, shown, group, folder, project_name, radius_metres, dates);
}

std::optional<GpsPosition> parse_place_key(std::string_view key) {
  constexpr std::string_view prefix = "place:";
  if (!key.starts_with(prefix)) return std::nullopt;
  const std::string_view rest = key.substr(prefix.size());
  const std::size_t comma = rest.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::optional<double> latitude = read_decimal(rest.substr(0, comma));
  const std::optional<double> longitude = read_decimal(rest.substr(comma + 1));
  if (!latitude || !longitude) return std::nullopt;
  return GpsPosition{*latitude, *longitude};
}

}  // namespace fotarium::core
