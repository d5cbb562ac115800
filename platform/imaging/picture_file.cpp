#include "platform/imaging/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace fotarium::platform::imaging {

std::expected<std::shared_ptr<PictureFile>, FailureCode> PictureFile::open(const std::filesystem::path& path) {
  // O_NONBLOCK keeps a pipe without a writer from holding the thread at open; regular
  // files ignore it.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::unexpected(failure_code_from_errno(errno));
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    int error = errno;
    ::close(fd);
    return std::unexpected(failure_code_from_errno(error));
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(fd);
    return std::unexpected(failure_code_from_errno(S_ISDIR(status.st_mode) ? EISDIR : ENODEV));
  }
  try {
    return std::shared_ptr<PictureFile>(new PictureFile(fd, path, static_cast<std::uint64_t>(status.st_size)));
  } catch (const std::bad_alloc&) {
    ::close(fd);
    return std::unexpected(failure_code_from_errno(ENOMEM));
  }
}

PictureFile::~PictureFile() { ::close(fd_); }

std::expected<std::size_t, FailureCode> PictureFile::read_at(std::uint64_t offset, void* into, std::size_t count) const {
  auto* out = static_cast<unsigned char*>(into);
  std::size_t done = 0;
  while (done < count) {
    ssize_t got = ::pread(fd_, out + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(failure_code_from_errno(errno));
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::expected<FileBytes, FailureCode> PictureFile::read_exactly(std::uint64_t offset, std::size_t count) const {
  FileBytes bytes;
  try {
    bytes.data = std::make_unique_for_overwrite<std::uint8_t[]>(count == 0 ? 1 : count);
  } catch (const std::bad_alloc&) {
    return std::unexpected(failure_code_from_errno(ENOMEM));
  }
  auto got = read_at(offset, bytes.data.get(), count);
  if (!got) return std::unexpected(got.error());
  if (*got != count) return std::unexpected(failure_code_from_errno(ENODATA));
  bytes.size = count;
  return bytes;
}

std::expected<FileBytes, FailureCode> PictureFile::read_all() const {
  // The file may have changed since it was opened; it is read as long as it is now.
  struct stat status {};
  if (::fstat(fd_, &status) != 0) return std::unexpected(failure_code_from_errno(errno));
  auto now = static_cast<std::uint64_t>(status.st_size);
  if (now > max_whole_file_bytes) return std::unexpected(failure_code_from_errno(EFBIG));
  FileBytes bytes;
  try {
    bytes.data = std::make_unique_for_overwrite<std::uint8_t[]>(now == 0 ? 1 : now);
  } catch (const std::bad_alloc&) {
    return std::unexpected(failure_code_from_errno(ENOMEM));
  }
  auto got = read_at(0, bytes.data.get(), now);
  if (!got) return std::unexpected(got.error());
  bytes.size = *got;
  return bytes;
}

}  // namespace fotarium::platform::imaging
