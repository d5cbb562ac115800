#include "core/video/editor_media_file.h"

#include <array>
#include <string>
#include <string_view>

#include "core/text/unicode.h"

namespace fotarium::core::video {

namespace {

// The last ordinary component of the path's text, or empty for a root or "..".
std::string_view last_name(std::string_view path) {
  for (;;) {
    while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
    if (path.ends_with("/.")) {
      path.remove_suffix(1);
      continue;
    }
    break;
  }
  std::size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name == "." || name == "..") return {};
  return name;
}

}  // namespace

bool is_editor_media_file(const std::filesystem::path& path) {
  std::string_view name = last_name(path.native());
  std::size_t dot = name.rfind('.');
  if (name.empty() || dot == std::string_view::npos || dot == 0) return false;
  const std::string extension = to_lower_full(decode_utf8_lossy(name.substr(dot + 1)));
  constexpr std::array<std::string_view, 5> kExtensions = {"mp4", "gif", "m4a", "wav", "mov"};
  bool listed = false;
  for (std::string_view known : kExtensions) listed = listed || extension == known;
  return listed && !name.starts_with('.');
}

}  // namespace fotarium::core::video
