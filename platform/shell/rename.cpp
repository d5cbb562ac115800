#include "platform/shell/rename.h"

#include <sys/stat.h>

#include <cerrno>

#include <fmt/format.h>

#include "core/text/file_names.h"
#include "platform/shell/copy_or_move.h"
#include "platform/shell/file_errors.h"
#include "platform/shell/path_identity.h"

namespace fotarium::platform::shell {

namespace fs = std::filesystem;

std::string name_taken_sentence(std::string_view new_name) {
  return fmt::format("There is already a file named \u201c{}\u201d in this folder. Choose another name.", new_name);
}

std::expected<std::string, std::string> rename_check(const fs::path& path, std::string_view new_name) {
  std::expected<std::string, std::string> valid = core::validate_file_name(new_name);
  if (!valid) return valid;
  if (path.filename().native() == new_name) return std::string(new_name);
  if (!path.has_parent_path()) return std::unexpected("This file can't be renamed.");
  fs::path target = path.parent_path() / new_name;
  struct stat info {};
  if (::lstat(target.c_str(), &info) == 0 && !same_file(path, target)) {
    return std::unexpected(name_taken_sentence(new_name));
  }
  return std::string(new_name);
}

std::expected<fs::path, std::string> rename_path(const fs::path& path, std::string_view new_name) {
  if (auto checked = rename_check(path, new_name); !checked) return std::unexpected(checked.error());
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return std::unexpected(gone_sentence());
  fs::path new_path = path;
  new_path.replace_filename(new_name);
  if (path.filename().native() == new_name) return new_path;
  std::expected<void, int> moved = move_file(path, new_path);
  if (moved) return new_path;
  if (moved.error() == EEXIST) return std::unexpected(name_taken_sentence(new_name));
  return std::unexpected(rename_failed_sentence(moved.error()));
}

}  // namespace fotarium::platform::shell
