#include "platform/files/file_times.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdint>

namespace fotarium::platform::files {

namespace {

std::string system_message(int error) {
  char buffer[256];
  return ::strerror_r(error, buffer, sizeof buffer);
}

// Whole milliseconds toward 1970 on either side of it: -1.5 s reads as -1500 ms.
double to_ms(const statx_timestamp& time) {
  __int128 nanoseconds = static_cast<__int128>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
  return static_cast<double>(static_cast<std::int64_t>(nanoseconds / 1'000'000));
}

// Milliseconds with their fraction cut off, as seconds and nanoseconds (nanoseconds never
// negative, as the system wants them).
std::optional<timespec> to_timespec(double ms) {
  if (!std::isfinite(ms) || std::fabs(ms) > 9.0e18) return std::nullopt;
  auto whole = static_cast<std::int64_t>(std::trunc(ms));
  std::int64_t seconds = whole / 1000;
  std::int64_t rest = whole % 1000;
  if (rest < 0) {
    rest += 1000;
    seconds -= 1;
  }
  timespec time{};
  time.tv_sec = static_cast<time_t>(seconds);
  time.tv_nsec = static_cast<long>(rest * 1'000'000);
  return time;
}

}  // namespace

std::expected<FileTimes, std::string> file_times_ms(const std::filesystem::path& path) {
  struct statx facts {};
  if (::statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_MTIME | STATX_BTIME, &facts) != 0) {
    return std::unexpected(system_message(errno));
  }
  FileTimes times;
  times.modified = to_ms(facts.stx_mtime);
  if (facts.stx_mask & STATX_BTIME) times.created = to_ms(facts.stx_btime);
  return times;
}

std::expected<FileTimes, std::string> set_file_times_ms(const std::filesystem::path& path, double modified,
                                                        std::optional<double> created) {
  // Nothing can move a creation time here; `created` only decides what the caller hoped
  // for, and the times read back below say what happened.
  (void)created;
  std::optional<timespec> when = to_timespec(modified);
  if (!when) return std::unexpected(system_message(EINVAL));
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1] = *when;
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) return std::unexpected(system_message(errno));
  return file_times_ms(path);
}

}  // namespace fotarium::platform::files
