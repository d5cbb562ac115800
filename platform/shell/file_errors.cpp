#include "platform/shell/file_errors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>

#include "core/persist/atomic_write.h"
#include "platform/shell/path_identity.h"
#include "platform/shell/system_error_text.h"

namespace fotarium::platform::shell {

namespace fs = std::filesystem;

namespace {

// Whether the folder takes a new file: a probe is created exclusively, never through a
// link, and removed at once.
bool folder_takes_a_file(const fs::path& folder) {
  fs::path probe = folder / (".fotarium-probe-" + core::unique_name_suffix());
  int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

}  // namespace

std::string file_error_reason(int code) {
  switch (code) {
    case ENOENT:
    case ENOTDIR:
      return "it is no longer there";
    case EACCES:
    case EPERM:
      return "access is denied";
    case EROFS:
      return "the drive is write-protected";
    case ENOMEDIUM:
      return "the drive isn't ready";
    case ETXTBSY:
    case EBUSY:
      return "it is open in another app";
    case ENOSPC:
    case EDQUOT:
      return "the destination drive is full";
    case ENETDOWN:
    case ENETUNREACH:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ESTALE:
      return "the network location can't be reached";
    case ENAMETOOLONG:
      return "the path is too long";
    case ECANCELED:
      return "Stopped.";
    default:
      return os_error_text(code);
  }
}

std::optional<std::string> unwritable_folder_sentence(int code,
                                                      std::span<const std::optional<fs::path>> folders) {
  if (code != EACCES && code != EPERM && code != EROFS) return std::nullopt;
  for (const std::optional<fs::path>& folder : folders) {
    if (!folder) continue;
    if (folder_takes_a_file(*folder)) continue;
    return fmt::format(
        "\u201c{}\u201d can't be written to ({}). Check its permissions in the file manager \u203a Properties \u203a "
        "Permissions.",
        file_name_text(*folder), file_error_reason(code));
  }
  return std::nullopt;
}

std::string move_failed_sentence(int code) { return fmt::format("It couldn't be moved: {}.", file_error_reason(code)); }

std::string rename_failed_sentence(int code) {
  return fmt::format("It couldn't be renamed: {}.", file_error_reason(code));
}

std::string gone_sentence() { return "It is no longer there."; }

}  // namespace fotarium::platform::shell
