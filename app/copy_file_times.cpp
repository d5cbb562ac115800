#include "app/copy_file_times.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fotarium::app {

namespace {

std::unexpected<std::error_code> failure() { return std::unexpected(std::error_code(errno, std::generic_category())); }

}  // namespace

std::expected<void, std::error_code> copy_file_times(const std::filesystem::path& source,
                                                     const std::filesystem::path& destination) {
  struct stat from {};
  if (::stat(source.c_str(), &from) != 0) return failure();
  int fd = ::open(destination.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return failure();
  const timespec times[2] = {{0, UTIME_OMIT}, from.st_mtim};
  if (::futimens(fd, times) != 0) {
    auto error = failure();
    ::close(fd);
    return error;
  }
  ::close(fd);
  return {};
}

}  // namespace fotarium::app
