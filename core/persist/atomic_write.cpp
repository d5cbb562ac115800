#include "core/persist/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>

#include <fmt/format.h>

#include "core/persist/file_io.h"
#include "core/persist/splitmix64.h"
#include "core/text/unicode.h"

namespace fotarium::core {

namespace {

std::atomic<std::uint64_t> name_counter{0};
std::atomic<std::uint64_t> id_counter{0};

std::uint64_t clock_ns() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  if (now.tv_sec < 0) return 0;
  return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(now.tv_nsec);
}

std::error_code last_error() { return std::error_code(errno, std::generic_category()); }

// Makes the rename itself durable.
void sync_folder(const std::filesystem::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::expected<void, std::error_code> write_and_replace(int fd, const std::filesystem::path& temporary,
                                                       const std::filesystem::path& target,
                                                       std::string_view bytes) {
  FileDescriptor file(fd);
  // A replaced file keeps its permissions.
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    ::fchmod(file.get(), existing.st_mode & 07777);
  }
  if (auto written = write_all(file.get(), bytes); !written) return written;
  if (::fsync(file.get()) != 0) return std::unexpected(last_error());
  if (::close(file.release()) != 0) return std::unexpected(last_error());
  if (::rename(temporary.c_str(), target.c_str()) != 0) return std::unexpected(last_error());
  return {};
}

}  // namespace

std::string unique_name_suffix() {
  std::uint64_t counter = name_counter.fetch_add(1);
  return fmt::format("{:x}{:x}{:x}", static_cast<std::uint32_t>(::getpid()),
                     static_cast<std::uint32_t>(clock_ns() & 0xFFFFFFFFu), counter);
}

std::string random_hex_id() {
  std::uint64_t counter = id_counter.fetch_add(1);
  std::uint64_t seed = clock_ns() ^ (static_cast<std::uint64_t>(static_cast<std::uint32_t>(::getpid())) << 32) ^
                       (counter * kSplitMix64Gamma);
  return splitmix64_hex_pair(seed);
}

std::expected<void, std::error_code> write_file_atomically(const std::filesystem::path& target,
                                                           std::string_view bytes) {
  std::filesystem::path folder = target.parent_path();
  if (!folder.empty()) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return std::unexpected(error);
  }
  std::string name = decode_utf8_lossy(target.filename().native());

  // The temporary name is predictable, so it is created exclusively and never through
  // a link; a name that exists already is passed over for a fresh one.
  for (int attempt = 0;; ++attempt) {
    std::filesystem::path temporary = folder / (".fotarium-" + name + "-" + unique_name_suffix() + ".tmp");
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST && attempt < 100) continue;
      return std::unexpected(last_error());
    }
    auto replaced = write_and_replace(fd, temporary, target, bytes);
    if (!replaced) {
      ::unlink(temporary.c_str());
      return replaced;
    }
    sync_folder(folder);
    return {};
  }
}

}  // namespace fotarium::core
