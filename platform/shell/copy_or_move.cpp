#include "platform/shell/copy_or_move.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "core/persist/atomic_write.h"
#include "core/text/numbered_names.h"
#include "platform/shell/file_copy.h"
#include "platform/shell/file_errors.h"
#include "platform/shell/path_identity.h"

namespace fotarium::platform::shell {

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kNameCandidates = 10000;

// The temporary copy of one call: removed on every way out unless it was given its
// final name.
class TempFileGuard {
 public:
  TempFileGuard() = default;
  TempFileGuard(const TempFileGuard&) = delete;
  TempFileGuard& operator=(const TempFileGuard&) = delete;
  ~TempFileGuard() {
    if (path_) ::unlink(path_->c_str());
  }
  bool holds() const { return path_.has_value(); }
  const fs::path& path() const { return *path_; }
  void hold(fs::path path) { path_ = std::move(path); }
  void release() { path_.reset(); }

 private:
  std::optional<fs::path> path_;
};

bool exists_here(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// A system without the no-replace rename for this file system: a hard link cannot
// replace either; where links are not kept, a look just before the rename has to do.
std::expected<void, int> move_file_without_noreplace(const fs::path& from, const fs::path& to) {
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return {};
  }
  if (errno == EEXIST) return std::unexpected(EEXIST);
  if (exists_here(to)) return std::unexpected(EEXIST);
  if (::rename(from.c_str(), to.c_str()) != 0) return std::unexpected(errno);
  return {};
}

std::string unwritable_or(int code, std::initializer_list<std::optional<fs::path>> folders, std::string sentence) {
  std::optional<std::string> unwritable = unwritable_folder_sentence(code, folders);
  return unwritable ? std::move(*unwritable) : std::move(sentence);
}

}  // namespace

std::expected<void, int> move_file(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  int code = errno;
  if (code == EINVAL) return move_file_without_noreplace(from, to);
  if (code == EEXIST && same_file(from, to)) {
    if (::rename(from.c_str(), to.c_str()) != 0) return std::unexpected(errno);
    return {};
  }
  return std::unexpected(code);
}

std::expected<fs::path, std::string> copy_or_move_one(const fs::path& source, const fs::path& destination,
                                                      std::string_view preferred_name, bool move,
                                                      const std::atomic<bool>* stop,
                                                      std::atomic<std::uint64_t>* file_bytes) {
  struct stat source_info {};
  if (::lstat(source.c_str(), &source_info) != 0) return std::unexpected(gone_sentence());
  // Only regular files: a pipe or a device would hold the copy or copy without end.
  if (!S_ISREG(source_info.st_mode)) {
    return std::unexpected("Only files can be copied or moved; folders are left as they are.");
  }
  const auto source_size = static_cast<std::uint64_t>(source_info.st_size);

  struct stat destination_info {};
  if (::stat(destination.c_str(), &destination_info) != 0 || !S_ISDIR(destination_info.st_mode)) {
    return std::unexpected("The destination folder is no longer available.");
  }
  std::optional<fs::path> source_folder;
  if (source.has_parent_path()) source_folder = source.parent_path();
  if (move && source_folder && folder_compare_key(*source_folder) == folder_compare_key(destination)) {
    return std::unexpected("It is already in that folder.");
  }
  if (stop != nullptr && stop->load()) return std::unexpected("Stopped.");

  const CopyContext context{stop, file_bytes};
  TempFileGuard temporary;
  for (std::uint32_t i = 0; i < kNameCandidates; ++i) {
    fs::path candidate = destination / core::numbered_file_name(preferred_name, i);
    if (exists_here(candidate)) {
      // The destination is the source's own folder reached by another path.
      if (move && i == 0 && candidate.native() != source.native() && same_file(source, candidate)) {
        if (auto moved = move_file(source, candidate); !moved) return std::unexpected(move_failed_sentence(moved.error()));
        return candidate;
      }
      continue;
    }

    if (move && !temporary.holds()) {
      std::expected<void, int> moved = move_file(source, candidate);
      if (moved) return candidate;
      if (moved.error() == EEXIST) continue;
      if (moved.error() != EXDEV) {
        return std::unexpected(
            unwritable_or(moved.error(), {destination, source_folder}, move_failed_sentence(moved.error())));
      }
    }

    if (!temporary.holds()) {
      fs::path temporary_path = destination / (".fotarium-copy-" + core::unique_name_suffix());
      std::expected<void, int> copied = copy_file_exclusive(
          source, temporary_path, context, move ? CopyDurability::Flushed : CopyDurability::Cached);
      if (!copied) {
        if (copied.error() == ECANCELED || (stop != nullptr && stop->load())) return std::unexpected("Stopped.");
        return std::unexpected(unwritable_or(copied.error(), {destination},
                                             fmt::format("It couldn't be copied: {}.", file_error_reason(copied.error()))));
      }
      temporary.hold(std::move(temporary_path));
    }

    std::expected<void, int> placed = move_file(temporary.path(), candidate);
    if (!placed) {
      if (placed.error() == EEXIST) continue;
      return std::unexpected(unwritable_or(placed.error(), {destination},
                                           fmt::format("The copy couldn't be saved: {}.", file_error_reason(placed.error()))));
    }
    temporary.release();
    if (!move) return candidate;

    struct stat copy_info {};
    if (::stat(candidate.c_str(), &copy_info) != 0 || static_cast<std::uint64_t>(copy_info.st_size) != source_size) {
      ::unlink(candidate.c_str());
      return std::unexpected("The copied file doesn't match its source. The original was kept.");
    }
    if (::unlink(source.c_str()) != 0) {
      return std::unexpected(fmt::format("Copied, but the original couldn't be removed: {}.", file_error_reason(errno)));
    }
    return candidate;
  }
  return std::unexpected("Too many files have this name. Choose another name.");
}

}  // namespace fotarium::platform::shell
