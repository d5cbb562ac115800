#include "platform/shell/trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <string_view>

#include <fmt/format.h>

#include "core/persist/file_io.h"
#include "core/scan/kinds.h"
#include "core/scan/paths.h"
#include "core/text/numbered_names.h"
#include "core/text/unicode.h"
#include "platform/shell/copy_or_move.h"
#include "platform/shell/path_identity.h"
#include "platform/shell/system_error_text.h"
#include "platform/shell/trash_dirs.h"
#include "platform/shell/trash_info.h"

namespace fotarium::platform::shell {

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kNameCandidates = 10000;
// A record's name is the item's name and ".trashinfo"; both must fit a file system's
// 255 bytes.
constexpr std::size_t kLongestEntryName = 255 - std::string_view(".trashinfo").size();

std::string failed_sentence(std::string_view name, std::string_view reason) {
  return fmt::format("{} couldn't be moved to the Trash ({}).", name, reason);
}

std::string no_trash_sentence(std::string_view name) {
  return fmt::format("{} can't go to the Trash on this drive, so it was left where it is (it is never deleted "
                     "permanently).",
                     name);
}

// The n-th name for the item in the Trash, its stem shortened when the record's name
// would be too long.
std::string trash_entry_name(const std::string& name, std::uint32_t n) {
  std::string numbered = core::numbered_file_name(name, n);
  if (numbered.size() <= kLongestEntryName) return numbered;
  std::string_view stem = core::file_stem_of(name);
  std::string_view extension = std::string_view(name).substr(stem.size());
  std::size_t excess = numbered.size() - kLongestEntryName;
  if (stem.size() > excess) {
    std::string shorter = std::string(core::utf8_prefix_within(stem, stem.size() - excess)) + std::string(extension);
    numbered = core::numbered_file_name(shorter, n);
  }
  return std::string(core::utf8_prefix_within(numbered, kLongestEntryName));
}

// Writes the record under a name no other item has, flushed to the disk before the item
// moves. The error number when it cannot be written; EEXIST when the name is taken.
std::expected<void, int> write_trash_info(const fs::path& record, std::string_view text) {
  core::FileDescriptor fd(::open(record.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) return std::unexpected(errno);
  std::expected<void, std::error_code> written = core::write_all(fd.get(), text);
  int code = written ? 0 : written.error().value();
  if (code == 0 && ::fsync(fd.get()) != 0) code = errno;
  if (code == 0 && ::close(fd.release()) != 0) code = errno;
  if (code != 0) {
    ::unlink(record.c_str());
    return std::unexpected(code);
  }
  return {};
}

}  // namespace

std::string recycle_failure_reason(bool aborted) {
  return aborted ? "the operation was stopped" : "it is in use or protected";
}

std::expected<Recycled, std::string> recycle_path(const fs::path& path) {
  if (path.empty()) return std::unexpected("cannot make an empty path absolute");
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  if (error) return std::unexpected(system_error_text(failure_code_from_errno(error.value())));
  absolute = fs::path(std::string(core::normalize_path_key(absolute.lexically_normal().native())));
  const std::string name = file_name_text(absolute);

  struct stat item_info {};
  if (::lstat(absolute.c_str(), &item_info) != 0) return std::unexpected(fmt::format("{} is no longer there.", name));

  // The root has no folder to leave.
  if (!absolute.has_filename()) return std::unexpected(no_trash_sentence(name));
  // The Trash is chosen by where the item really lies: links in the folders above it
  // are resolved, the item itself is not followed.
  fs::path folder = fs::canonical(absolute.parent_path(), error);
  if (error) return std::unexpected(fmt::format("{} is no longer there.", name));
  const fs::path item = folder / absolute.filename();
  std::optional<TrashDir> trash = trash_dir_for(item, item_info.st_dev);
  if (!trash) return std::unexpected(no_trash_sentence(name));

  const std::string original = trash->top ? item.lexically_relative(*trash->top).native() : item.native();
  const std::string info_text = trash_info_text(original, std::time(nullptr));
  const std::string item_name = item.filename().native();
  for (std::uint32_t n = 0; n < kNameCandidates; ++n) {
    const std::string entry = trash_entry_name(item_name, n);
    const fs::path record = trash->info / (entry + ".trashinfo");
    std::expected<void, int> written = write_trash_info(record, info_text);
    if (!written) {
      if (written.error() == EEXIST) continue;
      return std::unexpected(failed_sentence(name, error_reason_or_code(failure_code_from_errno(written.error()))));
    }
    const fs::path target = trash->files / entry;
    std::expected<void, int> moved = move_file(item, target);
    if (!moved) {
      ::unlink(record.c_str());
      if (moved.error() == EEXIST) continue;
      if (moved.error() == EXDEV) return std::unexpected(no_trash_sentence(name));
      return std::unexpected(failed_sentence(name, error_reason_or_code(failure_code_from_errno(moved.error()))));
    }
    struct stat after {};
    if (::lstat(absolute.c_str(), &after) == 0) return std::unexpected(failed_sentence(name, recycle_failure_reason(false)));
    return Recycled{absolute, target};
  }
  return std::unexpected(failed_sentence(name, error_reason_or_code(failure_code_from_errno(EEXIST))));
}

}  // namespace fotarium::platform::shell
