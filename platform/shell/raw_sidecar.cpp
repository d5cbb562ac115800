#include "platform/shell/raw_sidecar.h"

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "core/scan/kinds.h"
#include "core/text/unicode.h"

namespace fotarium::platform::shell {

namespace fs = std::filesystem;

namespace {

// The extension as the name spells it, without its full stop: compared ignoring ASCII
// case and nothing else, so "IMG.cr2 " is no RAW file.
bool is_raw_name_extension(std::string_view extension) {
  if (extension.size() > 15) return false;
  for (std::string_view raw : core::RAW_EXTENSIONS) {
    if (core::equals_ignoring_ascii_case(extension, raw)) return true;
  }
  return false;
}

}  // namespace

std::optional<fs::path> raw_sidecar_path(const fs::path& path) {
  if (!path.has_parent_path() || !path.has_filename()) return std::nullopt;
  std::string name = path.filename().native();
  std::string_view stem = core::file_stem_of(name);
  std::string_view extension = std::string_view(name).substr(stem.size());
  if (extension.empty() || !is_raw_name_extension(extension.substr(1))) return std::nullopt;
  for (const char* sidecar_extension : {".xmp", ".XMP"}) {
    fs::path candidate = path.parent_path() / (std::string(stem) + sidecar_extension);
    struct stat info {};
    if (::stat(candidate.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) return candidate;
  }
  return std::nullopt;
}

}  // namespace fotarium::platform::shell
