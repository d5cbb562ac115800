// Reading and writing files through POSIX descriptors, for the places that need what
// streams do not give: exclusive creation, flushing to the disk and the exact errno.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace fotarium::core {

// Closes a descriptor on every way out, unless it was released first.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor();

  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

constexpr std::size_t no_read_limit = std::numeric_limits<std::size_t>::max();

// Reads from `fd` to the end of the file, or until `limit` bytes have come. A read
// that is interrupted is tried again; any other failure gives its errno.
std::expected<std::string, std::error_code> read_all(int fd, std::size_t limit = no_read_limit);

// Opens the file at `path` for reading and reads it as `read_all` does.
std::expected<std::string, std::error_code> read_file(const std::filesystem::path& path,
                                                      std::size_t limit = no_read_limit);

// As `read_file`, for files that people and other programs put beside ours: anything but a
// regular file (a FIFO would block the reader until some writer came, a device would
// never end) fails with `invalid_argument`, and a file larger than `limit` with
// `file_too_large` rather than being cut, so that a caller that rewrites what it read
// never drops the rest.
std::expected<std::string, std::error_code> read_regular_file(const std::filesystem::path& path, std::size_t limit);

// Writes every byte, going on after interruptions and short writes. A write that makes
// no progress counts as an I/O error.
std::expected<void, std::error_code> write_all(int fd, std::string_view bytes);

}  // namespace fotarium::core
