#include "platform/shell/job_output_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <optional>

#include <fmt/format.h>

#include "core/persist/atomic_write.h"
#include "core/text/numbered_names.h"
#include "core/text/unicode.h"
#include "platform/shell/copy_or_move.h"
#include "platform/shell/system_error_text.h"

namespace fotarium::platform::shell {

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kNumberedNames = 9999;
constexpr int kAttempts = 50;
// Names that clash with a file already there before the token moves on are taken as a
// sign of something odd (a folder full of planted names); the job then fails.
constexpr int kTemporaryNameTries = 100;

std::string not_saved_sentence(int error_number) {
  return fmt::format("The file couldn’t be saved: {}.", os_error_text(error_number));
}

// Anything at all under the name, a dangling link included. A look that fails for another
// reason counts as free: the rename that follows never replaces, so nothing is lost.
bool name_taken(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

std::string folder_name(const fs::path& folder) {
  fs::path name = folder.filename();
  if (name.empty() && folder.has_relative_path()) name = folder.parent_path().filename();
  if (name == "." || name == "..") return {};
  return core::decode_utf8_lossy(name.native());
}

// The process's file-creation mask, read without changing it (umask() would, for every
// thread at once); the usual 022 when the system does not tell.
mode_t creation_mask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (!line.starts_with("Umask:")) continue;
    unsigned mask = 0;
    std::string_view digits = core::trim_white_space(std::string_view(line).substr(6));
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), mask, 8);
    if (ec == std::errc() && end == digits.data() + digits.size()) return static_cast<mode_t>(mask & 0777);
  }
  return 022;
}

// The finished output gets the permissions of any new file of the user's before it shows
// under its visible name; only the temporary file's own private mode is widened.
void give_usual_permissions(const fs::path& temporary) {
  int fd = ::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 07777) == 0600) {
    ::fchmod(fd, 0666 & ~creation_mask());
  }
  ::close(fd);
}

}  // namespace

std::expected<fs::path, std::string> temp_path_for(const fs::path& folder, std::string_view tag,
                                                   const std::function<std::string()>& token) {
  int error_number = EEXIST;
  for (int i = 0; i < kTemporaryNameTries; ++i) {
    fs::path path = folder / fmt::format(".fotarium-{}-{}.mp4", tag, token ? token() : core::unique_name_suffix());
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    error_number = errno;
    if (error_number != EEXIST) break;
  }
  return std::unexpected(not_saved_sentence(error_number));
}

std::expected<fs::path, std::string> unique_output_path(const fs::path& temporary, const fs::path& folder,
                                                        std::string_view base, std::string_view tag,
                                                        std::string_view extension,
                                                        const std::function<void(const fs::path&)>& before_rename) {
  give_usual_permissions(temporary);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::optional<fs::path> candidate;
    for (std::uint32_t j = 1; j <= kNumberedNames && !candidate; ++j) {
      fs::path path = folder / fmt::format("{}{}{}", base, core::numbered_label(tag, j), extension);
      if (!name_taken(path)) candidate = std::move(path);
    }
    // Every numbered name taken: a random one, which the rename still refuses to reuse.
    if (!candidate) candidate = folder / fmt::format("{}{} {}{}", base, tag, core::random_hex_id(), extension);

    if (before_rename) before_rename(*candidate);
    std::expected<void, int> moved = move_file(temporary, *candidate);
    if (moved) return *candidate;
    if (moved.error() != EEXIST) return std::unexpected(not_saved_sentence(moved.error()));
  }
  return std::unexpected(fmt::format("No free file name was found in {}.", folder_name(folder)));
}

}  // namespace fotarium::platform::shell
