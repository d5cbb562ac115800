// Smart folder rules and the small keyed collections that the library's view
// evaluation builds next to them: folder counts, groups of the view, sets of paths.
//
// A rule is prepared once per evaluation (`compile_folder_rule`) and then tested
// against each file of the project (`folder_rule_matches`): preparing parses the dates
// and normalises the extensions, so that testing a file parses nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/catalogue/model.h"

namespace fotarium::core {

// A hash of texts that also takes string views, so that the maps and sets below are
// probed without making a string for every lookup.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

using TextSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;

// A smart folder's rule, ready to test files with. Not changed once prepared, so it
// may be tested from any thread.
struct RuleMatcher {
  // Local wall-clock milliseconds of midnight at the start of `dateFrom`; inclusive.
  std::optional<double> lower_bound;
  // Local wall-clock milliseconds of midnight at the start of the day after `dateTo`;
  // exclusive.
  std::optional<double> upper_bound;
  // The rule's extensions normalised; absent when the rule does not restrict them.
  std::optional<TextSet> extension_set;
  // A date of the rule is present but is no date.
  bool matches_nothing = false;
  std::optional<MediaKind> kind;
};

// Prepares a rule. An `extensions` list with entries gives the set of their normalised
// forms (white space trimmed, every leading "." removed, fully lower-cased); an absent
// or empty list restricts nothing. `dateFrom` and `dateTo` are trimmed and read as
// year-month-day ("2024-05-01", the year may carry a sign, month and day may have one
// digit); a present date that does not read, or names a day its month does not have,
// makes the matcher match nothing. The rule's `status` plays no part.
RuleMatcher compile_folder_rule(const FolderRule& rule);

// Whether the file belongs to the rule's folder: the kind, then the extension, then the
// local day of its modification time against the date bounds. A rule without criteria
// matches every file.
bool folder_rule_matches(const RuleMatcher& matcher, const MediaFile& file);

// Files per folder, keyed by the folder's path relative to the project; the empty key
// is the project's top level. Paths are keys as written: on this system two folders
// whose names differ only in letter case are two folders.
using FolderCounts = std::unordered_map<std::string, std::uint64_t, TextHash, std::equal_to<>>;

// Adds n to `folder` and to each folder above it whose path is at least `floor` bytes
// long ("/" separates the parts), and to the top level when `floor` is 0. Files inside
// an excluded folder are counted with the excluded folder's length as the floor, so
// that they count for it and the folders below it but never for its parents.
void add_folder_count(FolderCounts& counts, std::string_view folder, std::size_t floor, std::uint64_t n);

// One group of the library view's files.
struct ViewGroup {
  std::string key;                     // tells groups apart while their members change
  std::string title;                   // the group's header text
  std::vector<std::uint64_t> members;  // positions into the project's files, in order added
  std::optional<std::string> detail;   // second header text; grouping fills it in later
  friend bool operator==(const ViewGroup&, const ViewGroup&) = default;
};

// The position in `groups` of the group with each key.
using GroupPositions = std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>>;

// Appends `item` to the group of `key`, making the group at the end of `groups` with
// `label` as its title when the key is new; for a known key the label is dropped. Groups
// thus keep the order in which their keys first came.
void add_to_group(GroupPositions& positions, std::vector<ViewGroup>& groups, std::string key, std::string label,
                  std::uint64_t item);

// Whether the path is in the set of paths (uploaded files, say). Paths compare exactly
// on this system, so the set holds the paths as written and the lookup folds no case.
// An empty set holds nothing.
bool contains_lowercase(const TextSet& set, std::string_view path);

// Appends the folder path to `list` unless `seen` already has it; the first spelling of
// each path wins and the list keeps the order of first appearance. Paths compare
// exactly on this system, so "Trips" and "trips" are two folders and both are listed.
void add_once_ignoring_case(TextSet& seen, std::vector<std::string>& list, std::string_view path);

}  // namespace fotarium::core
