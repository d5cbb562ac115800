#include "platform/files/mounts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <map>
#include <system_error>

#include "core/persist/file_io.h"

namespace fotarium::platform::files {

namespace fs = std::filesystem;

namespace {

std::vector<std::string_view> split_fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (at < line.size()) {
    std::size_t end = line.find(' ', at);
    if (end == std::string_view::npos) end = line.size();
    if (end > at) fields.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return fields;
}

bool octal_digit(char c) { return c >= '0' && c <= '7'; }

// mountinfo writes space, tab, line feed and backslash in paths as "\ooo".
std::string unescape_octal(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() && octal_digit(text[i + 1]) && octal_digit(text[i + 2]) &&
        octal_digit(text[i + 3])) {
      out += static_cast<char>(((text[i + 1] - '0') << 6) | ((text[i + 2] - '0') << 3) | (text[i + 3] - '0'));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool has_option(std::string_view options, std::string_view name) {
  std::size_t at = 0;
  while (at <= options.size()) {
    std::size_t end = options.find(',', at);
    if (end == std::string_view::npos) end = options.size();
    if (options.substr(at, end - at) == name) return true;
    at = end + 1;
  }
  return false;
}

std::string read_trimmed(const fs::path& path) {
  auto text = core::read_file(path, 4096);
  if (!text) return {};
  std::string value = std::move(*text);
  while (!value.empty() && (value.back() == '\n' || value.back() == ' ')) value.pop_back();
  return value;
}

// The kernel's name of a block device node ("/dev/mapper/x" → "dm-0"), or empty.
std::string block_name(const std::string& source) {
  if (!source.starts_with("/dev/")) return {};
  std::error_code error;
  fs::path real = fs::canonical(source, error);
  if (error) return {};
  return real.filename().native();
}

// A partition reports nothing itself: its disk, one folder up in sysfs, does.
bool block_removable(const std::string& name) {
  if (name.empty()) return false;
  std::error_code error;
  fs::path device = fs::canonical(fs::path("/sys/class/block") / name, error);
  if (error) return false;
  for (const fs::path& folder : {device, device.parent_path()}) {
    std::string value = read_trimmed(folder / "removable");
    if (!value.empty()) return value == "1";
  }
  return false;
}

// Block device name → label, from the links udev keeps.
std::map<std::string, std::string> labels_by_block_name() {
  std::map<std::string, std::string> labels;
  std::error_code error;
  for (fs::directory_iterator it("/dev/disk/by-label", error), end; !error && it != end; it.increment(error)) {
    std::error_code target_error;
    fs::path target = fs::canonical(it->path(), target_error);
    if (target_error) continue;
    labels.emplace(target.filename().native(), unescape_udev_name(it->path().filename().native()));
  }
  return labels;
}

}  // namespace

std::string unescape_udev_name(std::string_view name) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && hex(name[i + 2]) >= 0 &&
        hex(name[i + 3]) >= 0) {
      out += static_cast<char>(hex(name[i + 2]) * 16 + hex(name[i + 3]));
      i += 3;
    } else {
      out += name[i];
    }
  }
  return out;
}

std::vector<MountedFileSystem> parse_mountinfo(std::string_view text) {
  std::vector<MountedFileSystem> mounts;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::vector<std::string_view> fields = split_fields(text.substr(at, end - at));
    at = end + 1;
    // id parent major:minor root mount-point options [optional…] - type source super-options
    std::size_t dash = 6;
    while (dash < fields.size() && fields[dash] != "-") ++dash;
    if (fields.size() < 6 || dash + 3 > fields.size()) continue;
    MountedFileSystem mount;
    mount.mount_point = unescape_octal(fields[4]);
    mount.fs_type = unescape_octal(fields[dash + 1]);
    mount.source = unescape_octal(fields[dash + 2]);
    mount.read_only = has_option(fields[5], "ro");
    mount.remote = remote_fs_type(mount.fs_type);
    if (!mount.mount_point.starts_with('/')) continue;
    mounts.push_back(std::move(mount));
  }
  return mounts;
}

bool remote_fs_type(std::string_view fs_type) {
  static constexpr std::array<std::string_view, 9> kRemote = {"nfs",   "nfs4",       "cifs", "smb3",     "smbfs",
                                                              "9p",    "fuse.sshfs", "afs",  "ceph"};
  for (std::string_view remote : kRemote) {
    if (fs_type == remote) return true;
  }
  return false;
}

bool holds_user_files(const MountedFileSystem& mount) {
  if (mount.remote) return true;
  // Packages' images are read-only by design; a device's file system is what a user means.
  if (mount.fs_type == "squashfs" || mount.fs_type == "iso9660" || mount.fs_type == "udf") return false;
  if (mount.source.starts_with("/dev/loop")) return false;
  return mount.source.starts_with("/dev/") || mount.fs_type == "fuseblk";
}

std::vector<MountedFileSystem> mounted_file_systems() {
  auto text = core::read_file("/proc/self/mountinfo");
  if (!text) return {};
  std::vector<MountedFileSystem> all = parse_mountinfo(*text);
  // A mount point mounted over again shows the later mount only.
  std::vector<MountedFileSystem> mounts;
  for (MountedFileSystem& mount : all) {
    std::erase_if(mounts, [&](const MountedFileSystem& earlier) { return earlier.mount_point == mount.mount_point; });
    mounts.push_back(std::move(mount));
  }
  std::map<std::string, std::string> labels = labels_by_block_name();
  for (MountedFileSystem& mount : mounts) {
    std::string name = block_name(mount.source);
    if (name.empty()) continue;
    mount.removable = block_removable(name);
    if (auto label = labels.find(name); label != labels.end()) mount.label = label->second;
  }
  return mounts;
}

std::vector<MountedFileSystem> writable_disks() {
  std::vector<MountedFileSystem> disks;
  for (MountedFileSystem& mount : mounted_file_systems()) {
    if (mount.read_only || !holds_user_files(mount)) continue;
    struct stat info {};
    // A file bind-mounted over another (a container's /etc/hosts) is no place to copy to.
    if (::stat(mount.mount_point.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
    if (::access(mount.mount_point.c_str(), W_OK) != 0) continue;
    disks.push_back(std::move(mount));
  }
  return disks;
}

}  // namespace fotarium::platform::files
