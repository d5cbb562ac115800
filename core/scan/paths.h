// How the catalogue compares and names paths, lists a folder for the scan, and checks
// project names; and the path rules that scans and views share for a project's
// relative paths and excluded folders.
//
// Paths compare exactly, as the file system does: "/" is the only separator, letter
// case matters, and "\" is an ordinary file-name character. A stored path keeps its
// own spelling; comparisons go through a key that only drops trailing separators.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace fotarium::core {

struct MediaProject;

// --- Absolute paths ----------------------------------------------------------

// The comparison key of a path: the text with trailing "/" removed while it is longer
// than one byte, so the root "/" keeps its separator. Nothing else is resolved: ".",
// ".." and repeated separators stay as written.
std::string normalize_path_key(std::string_view path);
// The same key as a view into the path itself, for matching many records against a few
// paths without allocating.
std::string_view path_key_view(std::string_view path);
// The path with every trailing "/" removed, the root's too (which leaves ""), as a view
// into it: the base that a separator and a relative path are appended to.
std::string_view without_trailing_separators(std::string_view path);
// Whether the two paths have the same key.
bool paths_equal(std::string_view a, std::string_view b);
// Whether the path's key equals `key` (made by normalize_path_key); allocates nothing,
// for testing many paths against one key.
bool path_matches_key(std::string_view path, std::string_view key);
// Whether `path` is `folder` or lies below it, compared by keys. Nothing lies inside
// an empty folder text; every absolute path lies inside "/".
bool path_is_inside(std::string_view folder, std::string_view path);
// Whether the path is inside the data folder or the cache folder: the application's
// own storage, which must never become a project's source.
bool path_in_app_folders(std::string_view path);
// A path as the system handed it back (a canonical path, say) as text for the user
// and the catalogue, invalid UTF-8 replaced by U+FFFD.
std::string strip_verbatim_prefix(const std::filesystem::path& path);
// The last component once trailing "/" are removed: "/home/ann/Pictures/" gives
// "Pictures"; a text without "/" is returned whole; "" and "/" give "".
std::string folder_name_of_path(std::string_view path);

// The name trimmed of white space, or "Enter a name between 1 and 120 characters."
// when it is empty, longer than 120 characters or holds a control character below
// U+0020.
std::expected<std::string, std::string> validate_project_name(std::string_view name);

// --- Folder listing for the scan ---------------------------------------------

// One entry of a folder, described without opening it or following it when it is a
// symbolic link.
struct DirEntryInfo {
  std::string name;        // invalid UTF-8 replaced by U+FFFD
  // The system's name is valid UTF-8, so `name` spells it exactly. A name that is not
  // names no file once it is text, and two such names may read alike.
  bool name_is_text = true;
  std::uint64_t size = 0;
  double modified = 0;     // last write, whole UTC ms since 1970; 0 before 1970
  bool is_file = false;    // a regular file, not a link
  bool is_dir = false;     // a directory, not a link
  bool is_reparse_point = false;  // a symbolic link, whatever it points at
  bool hidden_or_system = false;  // the name begins with "."
};

// The entries of `folder` ("." and ".." left out) in the order the system lists them.
// An entry that vanishes or cannot be described while the folder is read is skipped;
// only opening the folder fails, with the system's description of the error.
std::expected<std::vector<DirEntryInfo>, std::string> list_directory_entries(const std::filesystem::path& folder);

// The scan's set of folders (byte order) as a list in that order.
std::vector<std::string> folder_set_to_list(const std::set<std::string>& folders);

// --- Paths relative to a project ---------------------------------------------

// Whether the relative `path` is `folder` or lies below it ("/" separates). Nothing
// lies within the empty folder; a folder text ending in "/" matches only itself.
bool path_is_within(std::string_view path, std::string_view folder);
// The part of `path` below `root` without leading or trailing "/": empty for the root
// itself, none when the path is not inside the root.
std::optional<std::string> relative_path_under(std::string_view root, std::string_view path);
// The project's excluded folders as paths relative to the project, in stored order,
// duplicates kept; excluded paths outside the project or equal to its folder are left
// out.
std::vector<std::string> project_excluded_paths(const MediaProject& project);
// The ids of the project's files that lie within one of its excluded folders.
std::unordered_set<std::string> project_excluded_set(const MediaProject& project);

}  // namespace fotarium::core
