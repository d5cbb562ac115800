#include "core/video/still_frame.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "core/persist/file_io.h"
#include "core/text/unicode.h"

namespace fotarium::core::video {

namespace {

constexpr int last_number = 99'999;

std::string stem_of(std::string_view base_name) {
  std::string name(base_name.substr(base_name.rfind('/') == std::string_view::npos ? 0 : base_name.rfind('/') + 1));
  std::erase(name, '\0');
  std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot != 0) name.resize(dot);
  std::string stem(trim_white_space(decode_utf8_lossy(name)));
  return stem.empty() ? "Video" : stem;
}

std::string time_text(double time) {
  double seconds = std::isfinite(time) ? std::floor(std::max(time, 0.0)) : 0;
  constexpr double limit = 9223372036854775807.0;
  std::int64_t whole = seconds >= limit ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(seconds);
  std::int64_t minutes = whole / 60 % 60;
  std::int64_t rest = whole % 60;
  if (whole < 3600) return fmt::format("{:02}-{:02}", minutes, rest);
  return fmt::format("{}-{:02}-{:02}", whole / 3600, minutes, rest);
}

// The candidates in order: the plain name, then numbered from 2.
std::string candidate(const std::string& base, int number) {
  return number < 2 ? base + ".jpg" : fmt::format("{} {}.jpg", base, number);
}

}  // namespace

std::optional<std::string> still_frame_file_name(std::string_view base_name, double time,
                                                 const std::function<bool(const std::string&)>& exists) {
  std::string base = stem_of(base_name) + " frame " + time_text(time);
  for (int number = 1; number <= last_number; ++number) {
    std::string name = candidate(base, number);
    if (!exists(name)) return name;
  }
  return std::nullopt;
}

std::expected<std::filesystem::path, std::error_code> save_still_frame(const std::filesystem::path& folder,
                                                                       std::string_view base_name, double time,
                                                                       std::string_view bytes) {
  std::string base = stem_of(base_name) + " frame " + time_text(time);
  for (int number = 1; number <= last_number; ++number) {
    std::filesystem::path path = folder / candidate(base, number);
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (file.get() < 0) {
      if (errno == EEXIST) continue;
      return std::unexpected(std::error_code(errno, std::generic_category()));
    }
    if (std::expected<void, std::error_code> written = write_all(file.get(), bytes); !written) {
      std::error_code error = written.error();
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
      return std::unexpected(error);
    }
    return path;
  }
  return std::unexpected(std::make_error_code(std::errc::file_exists));
}

}  // namespace fotarium::core::video
