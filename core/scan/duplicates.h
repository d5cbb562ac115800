// Copies of the same content: which of them looks like a copy by its name, and the
// order that puts the copy to keep first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fotarium::core {

// One file of a set of duplicates, as the keep order reads it.
struct DuplicateCandidate {
  std::string name;           // the file name with its extension
  std::string relative_path;  // below the project folder, "/" between the parts
  double modified = 0;        // UTC ms
  // The file's claim to stay: larger for a file with marks, flags, favourites or
  // uploads.
  std::int32_t keep_score = 0;
};

// Whether a file name looks like the name of a copy of another file: its stem (the name
// before its last ".", unless that "." is the first character) lower-cased and without
// trailing white space begins with "copy of ", ends with " copy", with " copy " and a
// number, with a number in parentheses, or with at least three digits, a space, "-" or
// "_" and one more digit ("IMG_1234-1").
bool looks_like_a_copy(std::string_view name);

// Whether candidate a comes before candidate b in its set; the first is the copy that
// is kept. The first step that tells them apart decides: the larger keep score; a name
// that does not look like a copy; the older modification time, when the times are more
// than a second apart; the path with fewer parts; the lower-cased paths byte by byte.
// Meant for a stable sort, so that candidates equal in every step keep their order.
bool duplicate_keep_order(const DuplicateCandidate& a, const DuplicateCandidate& b);

}  // namespace fotarium::core
