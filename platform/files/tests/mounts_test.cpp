#include "platform/files/mounts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "core/persist/json.h"
#include "testing/run_command.h"

namespace fotarium::platform::files {
namespace {

TEST(ParseMountinfo, ReadsTheTableAndUndoesPathEscapes) {
  const std::string text =
      "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw,discard\n"
      "60 28 8:17 / /media/ann/My\\040Photos rw,nosuid shared:12 master:3 - vfat /dev/sdb1 rw,uid=1000\n"
      "61 28 0:50 / /mnt/nas ro,relatime - nfs4 server:/photos ro\n"
      "62 28 0:51 / /home/ann/remote rw - fuse.sshfs ann@host:/srv rw\n"
      "63 28 0:52 / /snap/core/1 ro - squashfs /dev/loop3 ro\n"
      "broken line\n"
      "64 28 0:53 / /run rw,nosuid - tmpfs tmpfs rw\n";
  std::vector<MountedFileSystem> mounts = parse_mountinfo(text);
  ASSERT_EQ(mounts.size(), 6u);
  struct Expected {
    std::string mount_point, source, fs_type;
    bool read_only, remote, user_files;
  };
  const Expected expected[] = {
      {"/", "/dev/vda", "ext4", false, false, true},
      {"/media/ann/My Photos", "/dev/sdb1", "vfat", false, false, true},
      {"/mnt/nas", "server:/photos", "nfs4", true, true, true},
      {"/home/ann/remote", "ann@host:/srv", "fuse.sshfs", false, true, true},
      {"/snap/core/1", "/dev/loop3", "squashfs", true, false, false},
      {"/run", "tmpfs", "tmpfs", false, false, false},
  };
  for (std::size_t i = 0; i < mounts.size(); ++i) {
    SCOPED_TRACE(expected[i].mount_point);
    EXPECT_EQ(mounts[i].mount_point, expected[i].mount_point);
    EXPECT_EQ(mounts[i].source, expected[i].source);
    EXPECT_EQ(mounts[i].fs_type, expected[i].fs_type);
    EXPECT_EQ(mounts[i].read_only, expected[i].read_only);
    EXPECT_EQ(mounts[i].remote, expected[i].remote);
    EXPECT_EQ(holds_user_files(mounts[i]), expected[i].user_files);
  }
}

TEST(UnescapeUdevName, UndoesHexEscapesOnly) {
  EXPECT_EQ(unescape_udev_name("My\\x20Photos"), "My Photos");
  EXPECT_EQ(unescape_udev_name("EOS_DIGITAL"), "EOS_DIGITAL");
  EXPECT_EQ(unescape_udev_name("a\\x2fb\\x5c"), "a/b\\");
  EXPECT_EQ(unescape_udev_name("end\\x2"), "end\\x2");
  EXPECT_EQ(unescape_udev_name("\\xZZ"), "\\xZZ");
}

// findmnt's and lsblk's answers, read the way a user checks the list by hand.
std::vector<core::Json> flatten(const core::Json& list, const char* children) {
  std::vector<core::Json> out;
  std::function<void(const core::Json&)> walk = [&](const core::Json& array) {
    if (!array.is_array()) return;
    for (const core::Json& entry : array.as_array()) {
      out.push_back(entry);
      if (const core::Json* nested = entry.find(children)) walk(*nested);
    }
  };
  walk(list);
  return out;
}

std::string text_of(const core::Json& entry, std::string_view key) {
  const core::Json* value = entry.find(key);
  return value && value->is_string() ? value->as_string() : std::string();
}

bool flag_of(const core::Json& entry, std::string_view key) {
  const core::Json* value = entry.find(key);
  if (!value) return false;
  if (value->is_bool()) return value->as_bool();
  return value->is_string() && value->as_string() == "1";
}

TEST(WritableDisks, AgreeWithFindmntAndLsblk) {
  auto findmnt = core::command_output("findmnt -J");
  auto lsblk = core::command_output("lsblk -J -o NAME,LABEL,RM,MOUNTPOINT");
  if (!findmnt || !lsblk) GTEST_SKIP() << "findmnt or lsblk missing";
  auto mounts_json = core::parse_json(*findmnt);
  auto blocks_json = core::parse_json(*lsblk);
  ASSERT_TRUE(mounts_json && blocks_json);
  std::vector<core::Json> filesystems = flatten(*mounts_json->find("filesystems"), "children");
  std::vector<core::Json> blocks = flatten(*blocks_json->find("blockdevices"), "children");

  std::vector<MountedFileSystem> disks = writable_disks();
  for (const MountedFileSystem& disk : disks) {
    SCOPED_TRACE(disk.mount_point);
    auto listed = std::ranges::find_if(filesystems, [&](const core::Json& f) {
      return text_of(f, "target") == disk.mount_point && text_of(f, "fstype") == disk.fs_type;
    });
    ASSERT_NE(listed, filesystems.end()) << "findmnt doesn't list it";
    // findmnt adds the bound folder in brackets to a bind mount's source.
    std::string source = text_of(*listed, "source");
    EXPECT_EQ(source.substr(0, source.find('[')), disk.source);
    EXPECT_TRUE(text_of(*listed, "options").starts_with("rw"));
    for (const core::Json& block : blocks) {
      if (text_of(block, "mountpoint") != disk.mount_point) continue;
      EXPECT_EQ(text_of(block, "label"), disk.label);
      EXPECT_EQ(flag_of(block, "rm"), disk.removable);
    }
  }
  // And the other way: every read-write device mount that this process may write to is a disk.
  for (const core::Json& f : filesystems) {
    std::string target = text_of(f, "target");
    std::string source = text_of(f, "source");
    if (!source.starts_with("/dev/") || source.starts_with("/dev/loop")) continue;
    if (!text_of(f, "options").starts_with("rw")) continue;
    std::string fs_type = text_of(f, "fstype");
    if (fs_type == "squashfs" || fs_type == "iso9660" || fs_type == "udf") continue;
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || ::access(target.c_str(), W_OK) != 0) continue;
    EXPECT_TRUE(std::ranges::any_of(disks, [&](const MountedFileSystem& d) { return d.mount_point == target; }))
        << target << " is missing";
  }
}

}  // namespace
}  // namespace fotarium::platform::files
