// How the folder watcher compares paths and which names it never reports.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace fotarium::platform::watch {

// The path as text without trailing "/" (the root keeps its own). Paths compare exactly,
// as the file system does.
std::string watch_path_key(const std::filesystem::path& path);

// Whether a change of an entry with this name is dropped by its name alone: the program's
// own temporary files (".fotarium-…", letter case as written) and the shell's housekeeping
// files "desktop.ini" and "thumbs.db" (ASCII letter case ignored).
bool is_ignored_name(std::string_view name);

// Whether the key is an excluded key or lies below one (a sibling whose name merely
// begins with the excluded folder's name does not).
bool is_excluded_key(std::string_view key, std::string_view excluded);

}  // namespace fotarium::platform::watch
