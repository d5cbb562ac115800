// A fresh folder under the system's temporary folder, removed with everything in it
// when the test ends.
#pragma once

#include <errno.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace fotarium::core {

class TempFolder {
 public:
  // Throws when no folder can be made, which fails the test that wanted one.
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "fotarium-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::filesystem::filesystem_error("cannot make a temporary folder", pattern,
                                              std::error_code(errno, std::generic_category()));
    }
    path_ = std::filesystem::canonical(pattern);
  }
  ~TempFolder() {
    open_all_folders();
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  // Folders a test made unreadable or read-only must be opened again before what is in
  // them can be removed. Each folder is opened as it is reached, so the walk can go on
  // into it.
  void open_all_folders() const {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
    fs::recursive_directory_iterator it(path_, fs::directory_options::skip_permission_denied, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
      std::error_code ignored;
      if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
      }
    }
  }

  std::filesystem::path path_;
};

}  // namespace fotarium::core
