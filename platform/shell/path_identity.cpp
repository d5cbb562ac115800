#include "platform/shell/path_identity.h"

#include <sys/stat.h>

#include <string_view>
#include <system_error>

#include "core/scan/kinds.h"
#include "core/scan/paths.h"
#include "core/text/unicode.h"

namespace fotarium::platform::shell {

namespace fs = std::filesystem;

namespace {

// The path without trailing separators, the root keeping its own.
fs::path without_trailing_slash(const fs::path& path) {
  return fs::path(core::normalize_path_key(path.native()));
}

}  // namespace

std::string file_name_text(const fs::path& path) {
  fs::path trimmed = without_trailing_slash(path);
  fs::path name = trimmed.filename();
  if (name.empty()) return core::decode_utf8_lossy(trimmed.native());
  return core::decode_utf8_lossy(name.native());
}

std::string folder_compare_key(const fs::path& path) {
  if (path.empty()) return {};
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  if (error) return core::normalize_path_key(path.native());
  return core::normalize_path_key(absolute.lexically_normal().native());
}

std::string stem_group_key(const fs::path& path) {
  fs::path trimmed = without_trailing_slash(path);
  std::string folder = trimmed.has_parent_path() && trimmed.has_filename() ? trimmed.parent_path().native() : std::string();
  std::string name = trimmed.filename().native();
  return folder + "/" + std::string(core::file_stem_of(name));
}

bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code error;
  fs::path canonical_a = fs::canonical(a, error);
  if (error) return false;
  fs::path canonical_b = fs::canonical(b, error);
  if (error) return false;
  if (canonical_a == canonical_b) return true;
  if (canonical_a.parent_path() != canonical_b.parent_path()) return false;
  // Two names of one file in one folder are one spelling when they differ only in letter
  // case; two hard links of other names stay two files.
  if (core::to_lower_full(canonical_a.filename().native()) != core::to_lower_full(canonical_b.filename().native())) {
    return false;
  }
  struct stat info_a {}, info_b {};
  if (::stat(canonical_a.c_str(), &info_a) != 0 || ::stat(canonical_b.c_str(), &info_b) != 0) return false;
  return info_a.st_dev == info_b.st_dev && info_a.st_ino == info_b.st_ino;
}

}  // namespace fotarium::platform::shell
