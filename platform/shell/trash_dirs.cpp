#include "platform/shell/trash_dirs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace fotarium::platform::shell {

namespace fs = std::filesystem;

namespace {

// A folder of ours: a real folder (not a link), owned by this user, that no one else
// may write.
bool is_private_folder(const fs::path& folder) {
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Makes the folder (mode 0700) unless it exists, then checks that it is one of ours.
bool ensure_private_folder(const fs::path& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return is_private_folder(folder);
}

std::optional<TrashDir> private_trash(const fs::path& root, const fs::path& top, dev_t device) {
  if (!ensure_private_folder(root)) return std::nullopt;
  TrashDir trash{root / "files", root / "info", top};
  if (!ensure_private_folder(trash.files) || !ensure_private_folder(trash.info)) return std::nullopt;
  struct stat info {};
  if (::lstat(trash.files.c_str(), &info) != 0 || info.st_dev != device) return std::nullopt;
  return trash;
}

// The shared ".Trash" of a file system: a real folder with the sticky bit, so that no
// user can take another's folder away inside it.
bool is_shared_trash(const fs::path& folder) {
  struct stat info {};
  return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0;
}

// The highest folder above the item on the same device: where the file system is mounted.
std::optional<fs::path> top_folder(const fs::path& item, dev_t device) {
  fs::path top = item;
  while (top.has_relative_path()) {
    fs::path parent = top.parent_path();
    struct stat info {};
    if (::stat(parent.c_str(), &info) != 0) return std::nullopt;
    if (info.st_dev != device) break;
    top = parent;
  }
  return top;
}

// The nearest folder on the way to `path` that exists, for its device.
std::optional<dev_t> device_of_nearest(fs::path path) {
  for (;;) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return info.st_dev;
    if (!path.has_relative_path()) return std::nullopt;
    path = path.parent_path();
  }
}

std::optional<TrashDir> home_trash(dev_t device) {
  std::optional<fs::path> root = home_trash_folder();
  if (!root || device_of_nearest(*root) != device) return std::nullopt;
  std::error_code error;
  fs::create_directories(*root / "files", error);
  fs::create_directories(*root / "info", error);
  // The user's own folders: links in them are the user's choice and are followed.
  struct stat files {}, info {};
  if (::stat((*root / "files").c_str(), &files) != 0 || !S_ISDIR(files.st_mode) || files.st_dev != device) {
    return std::nullopt;
  }
  if (::stat((*root / "info").c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  return TrashDir{*root / "files", *root / "info", std::nullopt};
}

}  // namespace

std::optional<fs::path> home_trash_folder() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (data_home != nullptr && data_home[0] == '/') return fs::path(data_home) / "Trash";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return fs::path(home) / ".local/share/Trash";
  return std::nullopt;
}

std::optional<TrashDir> trash_dir_for(const fs::path& item, dev_t device) {
  if (std::optional<TrashDir> home = home_trash(device)) return home;
  std::optional<fs::path> top = top_folder(item, device);
  // An item that is itself the top of its file system has no Trash to go into.
  if (!top || *top == item) return std::nullopt;
  const std::string uid = std::to_string(::geteuid());
  if (is_shared_trash(*top / ".Trash")) {
    if (std::optional<TrashDir> shared = private_trash(*top / ".Trash" / uid, *top, device)) return shared;
  }
  return private_trash(*top / (".Trash-" + uid), *top, device);
}

}  // namespace fotarium::platform::shell
