// A file's modified and creation times as milliseconds since 1970-01-01 UTC (negative
// before 1970), read and set without opening the file's content.
//
// Linux keeps a creation ("birth") time where the file system records it, and offers no
// way to set it. So a creation time is absent when the file system has none, and a
// requested one is never claimed as set: setting returns the times the file has
// afterwards, read back, and the caller records those.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace fotarium::platform::files {

struct FileTimes {
  double modified = 0;
  std::optional<double> created;
  friend bool operator==(const FileTimes&, const FileTimes&) = default;
};

// The file's times, following a symbolic link, each cut to whole milliseconds toward 1970.
// Fails with the system's message ("No such file or directory").
std::expected<FileTimes, std::string> file_times_ms(const std::filesystem::path& path);

// Sets the modified time (the fraction of a millisecond cut off; the last access time is
// left as it is) and, where the system can, the creation time when one is given, then
// returns the file's times as they now are. Needs the file's ownership, not write access:
// a read-only file of the user's can be dated. Fails with the system's message when the
// modified time cannot be set (or is not a finite time a file can hold).
std::expected<FileTimes, std::string> set_file_times_ms(const std::filesystem::path& path, double modified,
                                                        std::optional<double> created);

}  // namespace fotarium::platform::files
