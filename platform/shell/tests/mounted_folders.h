// File systems and folders that a test of the file operations makes for itself: a tmpfs
// (another file system than the test's folder, so moves have to copy), a small ext4 image
// mounted through a loop device (a file system that the desktop's Trash serves, with a
// top folder of its own), and folders that even root cannot write (the immutable
// attribute). Mounting needs root; a test that cannot have one skips with the reason.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "testing/run_command.h"

namespace fotarium::platform::shell {

// A file system mounted on a folder for the test's lifetime.
class MountedFolder {
 public:
  MountedFolder(const MountedFolder&) = delete;
  MountedFolder& operator=(const MountedFolder&) = delete;
  ~MountedFolder() {
    if (mounted_) core::run_command("umount " + core::shell_quoted(path_) + " 2>/dev/null || umount -l " +
                                    core::shell_quoted(path_) + " 2>/dev/null");
  }

  // A tmpfs of `size` ("4m") at `path` (made here), read-only when asked.
  static MountedFolder tmpfs(const std::filesystem::path& path, const std::string& size, bool read_only = false) {
    MountedFolder folder(path);
    std::string options = "size=" + size + (read_only ? ",ro" : "");
    folder.mount("mount -t tmpfs -o " + options + " tmpfs " + core::shell_quoted(path));
    return folder;
  }

  // An ext4 file system of `megabytes` in the image file `image`, mounted at `path`.
  static MountedFolder ext4(const std::filesystem::path& image, const std::filesystem::path& path, int megabytes) {
    MountedFolder folder(path);
    std::string make = "truncate -s " + std::to_string(megabytes) + "M " + core::shell_quoted(image) +
                       " && mkfs.ext4 -q -F " + core::shell_quoted(image) + " >/dev/null 2>&1";
    if (core::run_command(make).status != 0) {
      folder.why_not_ = "mkfs.ext4 could not make an image";
      return folder;
    }
    folder.mount("mount -o loop " + core::shell_quoted(image) + " " + core::shell_quoted(path));
    return folder;
  }

  MountedFolder(MountedFolder&& other) noexcept
      : path_(std::move(other.path_)), mounted_(std::exchange(other.mounted_, false)), why_not_(std::move(other.why_not_)) {}

  bool mounted() const { return mounted_; }
  const std::string& why_not() const { return why_not_; }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  explicit MountedFolder(std::filesystem::path path) : path_(std::move(path)) {
    std::error_code ignored;
    std::filesystem::create_directories(path_, ignored);
  }
  void mount(const std::string& command) {
    if (::geteuid() != 0) {
      why_not_ = "mounting a file system needs root";
      return;
    }
    mounted_ = core::run_command(command + " 2>/dev/null").status == 0;
    if (!mounted_) why_not_ = "the file system could not be mounted here";
  }

  std::filesystem::path path_;
  bool mounted_ = false;
  std::string why_not_;
};

// A folder whose entries cannot be added, removed or renamed, by root neither (chattr
// +i); the mark is taken off again when the test ends.
class ImmutableFolder {
 public:
  explicit ImmutableFolder(std::filesystem::path path) : path_(std::move(path)) {
    made_ = core::run_command("chattr +i " + core::shell_quoted(path_) + " 2>/dev/null").status == 0;
  }
  ImmutableFolder(const ImmutableFolder&) = delete;
  ImmutableFolder& operator=(const ImmutableFolder&) = delete;
  ~ImmutableFolder() {
    if (made_) core::run_command("chattr -i " + core::shell_quoted(path_) + " 2>/dev/null");
  }
  bool made() const { return made_; }

 private:
  std::filesystem::path path_;
  bool made_ = false;
};

}  // namespace fotarium::platform::shell
