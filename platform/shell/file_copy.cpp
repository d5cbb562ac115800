#include "platform/shell/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "core/persist/file_io.h"

namespace fotarium::platform::shell {

namespace fs = std::filesystem;

namespace {

// Large enough that the system call costs nothing beside the bytes, small enough that a
// slow card still shows progress several times a second and a stop is heard at once.
constexpr std::size_t kChunkBytes = 4u << 20;
constexpr std::size_t kBufferBytes = 1u << 20;

// Copies in the kernel; false when this pair of files cannot be copied that way (another
// file system kind, a special file), after which the plain loop takes over where this
// one left off.
std::expected<bool, int> copy_in_kernel(int in, int out, std::uint64_t& copied, const CopyContext& context) {
  for (;;) {
    ssize_t got = ::copy_file_range(in, nullptr, out, nullptr, kChunkBytes, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      if (copied == 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                          errno == EBADF || errno == EPERM)) {
        return false;
      }
      return std::unexpected(errno);
    }
    // Some files (those of /proc, say) give nothing here but have bytes to read.
    if (got == 0) return copied != 0;
    copied += static_cast<std::uint64_t>(got);
    if (!copy_progress_routine(context, copied)) return std::unexpected(ECANCELED);
  }
}

std::expected<void, int> copy_by_reading(int in, int out, std::uint64_t& copied, const CopyContext& context) {
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBufferBytes]);
  if (!buffer) return std::unexpected(ENOMEM);
  for (;;) {
    ssize_t got = ::read(in, buffer.get(), kBufferBytes);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno);
    }
    if (got == 0) return {};
    std::size_t written = 0;
    while (written < static_cast<std::size_t>(got)) {
      ssize_t put = ::write(out, buffer.get() + written, static_cast<std::size_t>(got) - written);
      if (put < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(errno);
      }
      if (put == 0) return std::unexpected(EIO);
      written += static_cast<std::size_t>(put);
    }
    copied += static_cast<std::uint64_t>(got);
    if (!copy_progress_routine(context, copied)) return std::unexpected(ECANCELED);
  }
}

std::expected<void, int> copy_contents(int in, int out, const struct stat& info, const CopyContext& context,
                                       CopyDurability durability) {
  ::posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
  std::uint64_t copied = 0;
  std::expected<bool, int> in_kernel = copy_in_kernel(in, out, copied, context);
  if (!in_kernel) return std::unexpected(in_kernel.error());
  if (!*in_kernel) {
    if (auto read = copy_by_reading(in, out, copied, context); !read) return read;
  }
  const timespec times[2] = {info.st_atim, info.st_mtim};
  ::futimens(out, times);
  if (durability == CopyDurability::Flushed && ::fsync(out) != 0) return std::unexpected(errno);
  return {};
}

}  // namespace

bool copy_progress_routine(const CopyContext& context, std::uint64_t transferred) {
  if (context.file_bytes != nullptr) context.file_bytes->store(transferred, std::memory_order_relaxed);
  return context.stop == nullptr || !context.stop->load();
}

std::expected<void, int> copy_file_exclusive(const fs::path& source, const fs::path& target,
                                             const CopyContext& context, CopyDurability durability) {
  // Non-blocking, so that a pipe put in the source's place cannot hold the copy forever.
  core::FileDescriptor in(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (in.get() < 0) return std::unexpected(errno);
  struct stat info {};
  if (::fstat(in.get(), &info) != 0) return std::unexpected(errno);
  if (!S_ISREG(info.st_mode)) return std::unexpected(EINVAL);
  ::fcntl(in.get(), F_SETFL, O_RDONLY);

  core::FileDescriptor out(
      ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, info.st_mode & 0777));
  if (out.get() < 0) return std::unexpected(errno);
  std::expected<void, int> copied = copy_contents(in.get(), out.get(), info, context, durability);
  if (copied && ::close(out.release()) != 0) copied = std::unexpected(errno);
  if (!copied) ::unlink(target.c_str());
  return copied;
}

}  // namespace fotarium::platform::shell
