// How the file operations name a path in their texts and tell paths apart: the name
// shown for a file, the key that says whether two folders are one, the key that groups
// files sharing a name stem, and whether two paths reach the same file.
//
// Paths compare exactly, as the file system does: letter case matters and "/" is the
// only separator.
#pragma once

#include <filesystem>
#include <string>

namespace fotarium::platform::shell {

// The path's last component as text (bytes that are not UTF-8 shown as U+FFFD); for a
// path without one (the root), the whole path. Trailing separators do not count as a
// component.
std::string file_name_text(const std::filesystem::path& path);

// The path made absolute against the current folder with "." and ".." resolved as text
// (links are not followed), without trailing separators; the path unchanged when it is
// empty or cannot be made absolute.
std::string folder_compare_key(const std::filesystem::path& path);

// The folder of the path as written, "/" and the stem of its name (the text before the
// last full stop; the whole name when it has none or only a leading one). Files of one
// request with the same key travel under one name: a RAW file and its JPEG.
std::string stem_group_key(const std::filesystem::path& path);

// Whether both paths reach one and the same file: their canonical forms (links followed)
// are equal, or they are one file (device and inode) under two names in one folder that
// differ only in letter case, as a folder that ignores case (a memory card's) shows it.
// False when either cannot be resolved. Hard links of other names are other files.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace fotarium::platform::shell
