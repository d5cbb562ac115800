#include "core/persist/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace fotarium::core {

namespace {

std::error_code last_error() { return std::error_code(errno, std::generic_category()); }

}  // namespace

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<std::string, std::error_code> read_all(int fd, std::size_t limit) {
  std::string bytes;
  char buffer[64 * 1024];
  while (bytes.size() < limit) {
    std::size_t want = std::min(sizeof buffer, limit - bytes.size());
    ssize_t got = ::read(fd, buffer, want);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

std::expected<std::string, std::error_code> read_file(const std::filesystem::path& path, std::size_t limit) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return std::unexpected(last_error());
  return read_all(file.get(), limit);
}

std::expected<std::string, std::error_code> read_regular_file(const std::filesystem::path& path,
                                                              std::size_t limit) {
  // Opening a FIFO without O_NONBLOCK waits for a writer before fstat could refuse it.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) return std::unexpected(last_error());
  struct stat facts {};
  if (::fstat(file.get(), &facts) != 0) return std::unexpected(last_error());
  if (!S_ISREG(facts.st_mode)) return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  if (static_cast<std::uintmax_t>(facts.st_size) > limit) {
    return std::unexpected(std::make_error_code(std::errc::file_too_large));
  }
  int flags = ::fcntl(file.get(), F_GETFL);
  if (flags >= 0) ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);
  // One byte over the limit tells a file that grew since fstat from one that did not.
  std::expected<std::string, std::error_code> bytes = read_all(file.get(), limit == no_read_limit ? limit : limit + 1);
  if (bytes && bytes->size() > limit) return std::unexpected(std::make_error_code(std::errc::file_too_large));
  return bytes;
}

std::expected<void, std::error_code> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    if (written == 0) return std::unexpected(std::make_error_code(std::errc::io_error));
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace fotarium::core
