// The orders of the library view's lists: files by the chosen sort key, folder groups,
// and files in the order of a given list. Each is a "comes before" test meant for a
// stable sort of positions, so that the file records themselves are never moved.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "core/catalogue/model.h"
#include "core/settings.h"

namespace fotarium::core {

// A file's place on the view's time line, by which it is sorted, filtered and grouped by
// date: its capture time, which is a local wall-clock reading already, or else its
// modification time read on the local wall clock.
double view_file_date(const MediaFile& file);

// Compares two files by the library view's sort key: name (natural order of the names),
// captured (the capture time, or else the modification time on the local wall clock),
// modified, size, kind (audio, document, image, other, video, then the extension
// without its dots, lower-cased) or rating (ten per star, plus 2 for a pick, 1 without
// a flag, 0 for a reject). Files that the key finds equal, or whose compared time is
// not a number, are ordered by the natural order of their relative paths.
std::strong_ordering compare_media_files(const MediaFile& a, const MediaFile& b, SortKey sort);

// Whether the file at position a comes before the file at position b in the library
// view. Descending order reverses the whole comparison, the relative-path tie-break
// included.
bool view_file_order(std::span<const MediaFile> files, SortKey sort, bool ascending, std::uint64_t a,
                     std::uint64_t b);

// Whether the folder group of key a comes before that of key b: by the folder paths
// that `paths` holds for the keys, a key without a path first, then part by part.
// Both keys are keys of `paths`.
bool folder_group_order(const std::unordered_map<std::string, std::optional<std::string>>& paths,
                        const std::string& a, const std::string& b);

// Whether file a comes before file b when files are shown in the order of a given list:
// `positions` maps the ids of the listed files to their places in it. Listed files come
// first, in their listed order; the rest follow in the natural order of their paths.
bool listed_order(const std::unordered_map<std::string, std::uint64_t>& positions, const MediaFile& a,
                  const MediaFile& b);

}  // namespace fotarium::core
