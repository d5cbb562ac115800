#include "core/view/view_order.h"

#include <string>

#include "core/text/dates.h"
#include "core/text/natural_order.h"
#include "core/text/unicode.h"

namespace fotarium::core {

namespace {

// The kinds in the order the view lists them: alphabetical by their names.
int kind_rank(MediaKind kind) {
  switch (kind) {
    case MediaKind::Audio: return 0;
    case MediaKind::Document: return 1;
    case MediaKind::Image: return 2;
    case MediaKind::Other: return 3;
    case MediaKind::Video: return 4;
  }
  return 3;
}

std::string_view without_leading_dots(std::string_view text) {
  while (text.starts_with('.')) text.remove_prefix(1);
  return text;
}

bool has_no_upper_or_non_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80 || (c >= 'A' && c <= 'Z')) return false;
  }
  return true;
}

std::strong_ordering compare_extensions(std::string_view a, std::string_view b) {
  a = without_leading_dots(a);
  b = without_leading_dots(b);
  // The scan stores extensions lower-cased already; only the others need the mapping.
  if (has_no_upper_or_non_ascii(a) && has_no_upper_or_non_ascii(b)) return a <=> b;
  return std::string_view(to_lower_full(a)) <=> std::string_view(to_lower_full(b));
}

int rating_score(const MediaFile& file) {
  int score = file.rating ? *file.rating * 10 : 0;
  if (!file.flag) return score + 1;
  return score + (*file.flag == Flag::Pick ? 2 : 0);
}

std::strong_ordering from_partial(std::partial_ordering order) {
  if (order == std::partial_ordering::less) return std::strong_ordering::less;
  if (order == std::partial_ordering::greater) return std::strong_ordering::greater;
  return std::strong_ordering::equal;
}

// The comparison of the sort key alone; equal when the key cannot tell the files apart.
std::strong_ordering compare_by_key(const MediaFile& a, const MediaFile& b, SortKey sort) {
  switch (sort) {
    case SortKey::Name: return natural_compare(a.name, b.name);
    case SortKey::Captured:
      return from_partial(view_file_date(a) <=> view_file_date(b));
    case SortKey::Modified: return from_partial(a.modified <=> b.modified);
    case SortKey::Size: return a.size <=> b.size;
    case SortKey::Kind:
      if (auto order = kind_rank(a.kind) <=> kind_rank(b.kind); order != 0) return order;
      return compare_extensions(a.extension, b.extension);
    case SortKey::Rating: return rating_score(a) <=> rating_score(b);
  }
  return natural_compare(a.name, b.name);
}

}  // namespace

double view_file_date(const MediaFile& file) {
  return file.captured ? *file.captured : utc_to_local_ms(file.modified);
}

std::strong_ordering compare_media_files(const MediaFile& a, const MediaFile& b, SortKey sort) {
  if (auto order = compare_by_key(a, b, sort); order != 0) return order;
  return natural_compare(a.relative_path, b.relative_path);
}

bool view_file_order(std::span<const MediaFile> files, SortKey sort, bool ascending, std::uint64_t a,
                     std::uint64_t b) {
  const std::strong_ordering order = compare_media_files(files[a], files[b], sort);
  return ascending ? order < 0 : order > 0;
}

namespace {

// The folder path of a group key; a key the map lacks is taken as one without a path.
std::optional<std::string_view> group_path(
    const std::unordered_map<std::string, std::optional<std::string>>& paths, const std::string& key) {
  const auto found = paths.find(key);
  if (found == paths.end() || !found->second) return std::nullopt;
  return *found->second;
}

}  // namespace

bool folder_group_order(const std::unordered_map<std::string, std::optional<std::string>>& paths,
                        const std::string& a, const std::string& b) {
  return compare_folder_paths(group_path(paths, a), group_path(paths, b)) < 0;
}

bool listed_order(const std::unordered_map<std::string, std::uint64_t>& positions, const MediaFile& a,
                  const MediaFile& b) {
  const auto found_a = positions.find(a.id);
  const auto found_b = positions.find(b.id);
  const bool listed_a = found_a != positions.end();
  const bool listed_b = found_b != positions.end();
  if (listed_a && listed_b) return found_a->second < found_b->second;
  if (listed_a != listed_b) return listed_a;
  return natural_compare(a.relative_path, b.relative_path) < 0;
}

}  // namespace fotarium::core
