#include "platform/system/program_version.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace fotarium::platform::system {

namespace {

#ifndef FOTARIUM_VERSION
#error "FOTARIUM_VERSION is set by the build"
#endif

// The marker: a start byte no text uses, the name, the version and the same byte again.
constexpr char kMarkerEdge = '\x01';
constexpr std::string_view kMarkerName = "\x01VelporasFotarium.ProductVersion=";
// Kept in the program file even though nothing reads it here.
[[gnu::used]] constexpr char kMarker[] = "\x01VelporasFotarium.ProductVersion=" FOTARIUM_VERSION "\x01";
constexpr std::size_t kLongestVersion = 64;
constexpr std::size_t kChunk = 1 << 20;

bool version_character(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == '-' ||
         c == '+' || c == ' ' || c == '\t';
}

// The version of a marker that starts at `at` in `bytes`; none when it is not a whole one
// (the name alone, as the search for it is stored, is not).
std::optional<std::string> marker_version(std::string_view bytes, std::size_t at) {
  std::size_t start = at + kMarkerName.size();
  std::size_t end = bytes.find(kMarkerEdge, start);
  if (end == std::string_view::npos || end - start > kLongestVersion) return std::nullopt;
  std::string_view version = bytes.substr(start, end - start);
  if (!std::all_of(version.begin(), version.end(), version_character)) return std::nullopt;
  std::size_t first = version.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  return std::string(version.substr(first, version.find_last_not_of(" \t") - first + 1));
}

}  // namespace

std::string_view product_version() { return FOTARIUM_VERSION; }

std::optional<std::string> file_product_version(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // Read in chunks, each after the tail of the one before, so that a marker lying across two
  // chunks is seen whole.
  const std::size_t keep = kMarkerName.size() + kLongestVersion + 1;
  std::string window;
  std::vector<char> chunk(kChunk);
  std::optional<std::string> found;
  for (;;) {
    ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    window.append(chunk.data(), static_cast<std::size_t>(got));
    for (std::size_t at = window.find(kMarkerName); at != std::string::npos; at = window.find(kMarkerName, at + 1)) {
      if ((found = marker_version(window, at))) break;
    }
    if (found) break;
    if (window.size() > keep) window.erase(0, window.size() - keep);
  }
  ::close(fd);
  return found;
}

}  // namespace fotarium::platform::system
