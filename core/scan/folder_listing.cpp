#include "core/scan/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string_view>
#include <system_error>

#include "core/persist/data_folders.h"
#include "core/text/unicode.h"

namespace fotarium::core {

namespace {

struct DirCloser {
  DIR* dir;
  ~DirCloser() { closedir(dir); }
};

}  // namespace

std::expected<std::vector<DirEntryInfo>, std::string> list_directory_entries(const std::filesystem::path& folder) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return std::unexpected(std::generic_category().message(errno));
  DirCloser closer{dir};
  int dir_fd = dirfd(dir);

  std::vector<DirEntryInfo> entries;
  // readdir gives nothing more either at the end or on a read error; an error there
  // ends the listing with what was read, since only opening the folder may fail.
  while (const dirent* item = readdir(dir)) {
    std::string_view raw_name = item->d_name;
    if (raw_name == "." || raw_name == "..") continue;
    struct stat info {};
    // The entry may have gone since it was listed; it is then simply not there.
    if (fstatat(dir_fd, item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    DirEntryInfo entry;
    entry.name_is_text = is_valid_utf8(raw_name);
    entry.name = entry.name_is_text ? std::string(raw_name) : decode_utf8_lossy(raw_name);
    entry.size = static_cast<std::uint64_t>(info.st_size);
    entry.modified = timespec_to_ms(info.st_mtim);
    entry.is_reparse_point = S_ISLNK(info.st_mode);
    entry.is_dir = S_ISDIR(info.st_mode);
    // Pipes, sockets and devices are neither: reading one could block the scan.
    entry.is_file = S_ISREG(info.st_mode);
    entry.hidden_or_system = raw_name.front() == '.';
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<std::string> folder_set_to_list(const std::set<std::string>& folders) {
  return std::vector<std::string>(folders.begin(), folders.end());
}

}  // namespace fotarium::core
