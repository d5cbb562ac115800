// A folder's entries as the scan reads them, described without opening them, and the
// scan's set of folders as a list.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fotarium::core {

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

}  // namespace fotarium::core
