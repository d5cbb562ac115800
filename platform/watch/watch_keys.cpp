#include "platform/watch/watch_keys.h"

#include "core/scan/paths.h"
#include "core/text/unicode.h"

namespace fotarium::platform::watch {

std::string watch_path_key(const std::filesystem::path& path) { return core::normalize_path_key(path.native()); }

bool is_ignored_name(std::string_view name) {
  return name.starts_with(".fotarium-") || core::equals_ignoring_ascii_case(name, "desktop.ini") ||
         core::equals_ignoring_ascii_case(name, "thumbs.db");
}

bool is_excluded_key(std::string_view key, std::string_view excluded) {
  std::string_view base = core::without_trailing_separators(excluded);
  if (key == excluded || key == base) return true;
  return key.size() > base.size() && key.starts_with(base) && key[base.size()] == '/';
}

}  // namespace fotarium::platform::watch
