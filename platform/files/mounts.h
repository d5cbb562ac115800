// The computer's disks as a user sees them: the mounted file systems that hold files and
// that the user can write to, each with its volume label and whether its device can be
// taken out. Read from the kernel's own tables (/proc/self/mountinfo, /sys/class/block,
// the udev links under /dev/disk/by-label); nothing is started to find them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fotarium::platform::files {

struct MountedFileSystem {
  std::string mount_point;  // absolute, as the kernel names it (bytes)
  std::string source;       // the device or remote share ("/dev/sdb1", "server:/photos")
  std::string fs_type;      // "ext4", "vfat", "nfs4", "fuse.sshfs"…
  std::string label;        // the volume label, empty when it has none or it can't be read
  bool read_only = false;   // mounted read-only
  bool removable = false;   // its block device reports itself removable (a card, a stick)
  bool remote = false;      // a network file system
  friend bool operator==(const MountedFileSystem&, const MountedFileSystem&) = default;
};

// The mounts of a mountinfo text, in its order, with the octal escapes of paths ("\040")
// undone. Lines that don't have the table's form are skipped.
std::vector<MountedFileSystem> parse_mountinfo(std::string_view text);

// Whether the type names a network file system (NFS, SMB/CIFS, SSHFS and the like).
bool remote_fs_type(std::string_view fs_type);

// Whether the mount holds the user's files at all: a block device's or a network share's,
// not one of the kernel's own tables (proc, sysfs, cgroup…), memory file systems or the
// read-only images that packages come in.
bool holds_user_files(const MountedFileSystem& mount);

// Every mount the process sees, with labels and removable flags filled in. A mount point
// mounted over again is listed once, as the later mount.
std::vector<MountedFileSystem> mounted_file_systems();

// The disks a user can copy files to: the mounts that hold user files, are mounted
// read-write, are folders and are writable by this process, in mount order.
std::vector<MountedFileSystem> writable_disks();

// A udev link name's escapes undone: "My\x20Photos" gives "My Photos".
std::string unescape_udev_name(std::string_view name);

}  // namespace fotarium::platform::files
