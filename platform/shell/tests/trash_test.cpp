#include "platform/shell/trash.h"

#include "core/text/percent_encoding.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell/tests/mounted_folders.h"
#include "platform/shell/trash_info.h"
#include "testing/file_fixtures.h"
#include "testing/run_command.h"
#include "testing/scoped_env.h"
#include "testing/temp_folder.h"

namespace fotarium::platform::shell {
namespace {

namespace fs = std::filesystem;

// gio writes the bytes of a path that are not ASCII as "\\xHH".
std::string gio_unescaped(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
      bytes += static_cast<char>(std::stoi(std::string(text.substr(i + 2, 2)), nullptr, 16));
      i += 3;
    } else if (text[i] == '\\' && i + 1 < text.size()) {
      bytes += text[++i];
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

// What the desktop's own Trash (GIO with its trash service, on a private session bus)
// lists: each item's original path and its trash:// address.
std::map<std::string, std::string> desktop_trash_list() {
  std::map<std::string, std::string> listed;
  std::optional<std::string> output = core::command_output("dbus-run-session -- gio trash --list 2>/dev/null");
  for (const std::string& line : core::lines_of(output.value_or(""))) {
    std::size_t tab = line.find('\t');
    if (tab != std::string::npos) listed[gio_unescaped(line.substr(tab + 1))] = line.substr(0, tab);
  }
  return listed;
}

bool desktop_trash_restore(const std::string& uri) {
  return core::run_command("dbus-run-session -- gio trash --restore " + core::shell_quoted(uri) + " >/dev/null 2>&1")
             .status == 0;
}

bool desktop_trash_available() {
  return core::run_command("command -v dbus-run-session >/dev/null && test -x /usr/libexec/gvfsd-trash").status == 0;
}

// The record read as the Trash specification says, by Python: the original path's bytes
// and whether the deletion date is a local time within two minutes of now.
std::string read_trash_info(const fs::path& record) {
  const char* script =
      "import sys, urllib.parse, datetime\n"
      "lines = open(sys.argv[1], 'rb').read().decode('ascii').split('\\n')\n"
      "assert lines[0] == '[Trash Info]' and lines[-1] == '', lines\n"
      "fields = dict(line.split('=', 1) for line in lines[1:-1])\n"
      "assert sorted(fields) == ['DeletionDate', 'Path'], fields\n"
      "date = datetime.datetime.strptime(fields['DeletionDate'], '%Y-%m-%dT%H:%M:%S')\n"
      "recent = abs((datetime.datetime.now() - date).total_seconds()) < 120\n"
      "sys.stdout.buffer.write(urllib.parse.unquote_to_bytes(fields['Path']) + (b' recent' if recent else b' old'))\n";
  return core::command_output("python3 -c " + core::shell_quoted(script) + " " + core::shell_quoted(record))
      .value_or("unreadable");
}

class HomeTrash : public ::testing::Test {
 protected:
  core::TempFolder temp_;
  core::ScopedEnv env_{"XDG_DATA_HOME", (temp_ / "data").native()};
  fs::path trash_ = temp_ / "data/Trash";
};

TEST_F(HomeTrash, ATrashedFileIsListedByTheDesktopAndRestoresFromThere) {
  const fs::path photo = temp_ / "Trip 2024/a b%c.jpg";
  const fs::path accented = temp_ / "Trip 2024/caf\u00e9.jpg";
  core::write_bytes(photo, "photo bytes");
  core::write_bytes(accented, "accented");
  auto recycled = recycle_path(photo);
  ASSERT_TRUE(recycled) << recycled.error();
  EXPECT_EQ(recycled->path, photo);
  EXPECT_EQ(recycled->recycled_to, trash_ / "files/a b%c.jpg");
  EXPECT_FALSE(fs::exists(photo));
  EXPECT_EQ(core::read_bytes(trash_ / "files/a b%c.jpg"), "photo bytes");
  EXPECT_EQ(read_trash_info(trash_ / "info/a b%c.jpg.trashinfo"), photo.native() + " recent");
  ASSERT_TRUE(recycle_path(accented));
  EXPECT_EQ(read_trash_info(trash_ / "info/caf\u00e9.jpg.trashinfo"), accented.native() + " recent");

  if (!desktop_trash_available()) GTEST_SKIP() << "the desktop's trash service (gvfs) is not installed";
  std::map<std::string, std::string> listed = desktop_trash_list();
  EXPECT_TRUE(listed.contains(accented.native())) << "gio trash --list does not list " << accented;
  ASSERT_TRUE(listed.contains(photo.native())) << "gio trash --list does not list " << photo;
  // (gio 2.74 puts a name that is not ASCII back under its escaped spelling, so only the
  // plain one is restored through it.)
  EXPECT_TRUE(desktop_trash_restore(listed[photo.native()]));
  EXPECT_EQ(core::read_bytes(photo), "photo bytes");
}

TEST_F(HomeTrash, ATakenNameInTheTrashGetsANumberAndBothComeBack) {
  core::write_bytes(temp_ / "May/beach.jpg", "may");
  core::write_bytes(temp_ / "June/beach.jpg", "june");
  ASSERT_TRUE(recycle_path(temp_ / "May/beach.jpg"));
  auto second = recycle_path(temp_ / "June/beach.jpg");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->recycled_to, trash_ / "files/beach (2).jpg");
  EXPECT_EQ(read_trash_info(trash_ / "info/beach (2).jpg.trashinfo"), (temp_ / "June/beach.jpg").native() + " recent");

  if (!desktop_trash_available()) GTEST_SKIP() << "the desktop's trash service (gvfs) is not installed";
  // (The list also holds what other tests left on the file systems they mounted.)
  std::map<std::string, std::string> listed = desktop_trash_list();
  for (const fs::path& original : {temp_ / "May/beach.jpg", temp_ / "June/beach.jpg"}) {
    ASSERT_TRUE(listed.contains(original.native())) << "gio trash --list does not list " << original;
    EXPECT_TRUE(desktop_trash_restore(listed[original.native()])) << original;
  }
  EXPECT_EQ(core::read_bytes(temp_ / "May/beach.jpg"), "may");
  EXPECT_EQ(core::read_bytes(temp_ / "June/beach.jpg"), "june");
}

TEST_F(HomeTrash, FoldersLinksAndOddNamesGoWholeAndAsThemselves) {
  core::write_bytes(temp_ / "Album/inside.jpg", "inside");
  fs::create_symlink(temp_ / "missing.jpg", temp_ / "broken link");
  const std::string odd_name = "odd\xff\x01name.jpg";
  core::write_bytes(temp_ / odd_name, "odd");
  const std::string long_name = std::string(250, 'x') + ".jpg";
  core::write_bytes(temp_ / long_name, "long");

  auto album = recycle_path(temp_ / "Album/");
  ASSERT_TRUE(album) << album.error();
  EXPECT_EQ(album->path, temp_ / "Album");
  EXPECT_EQ(core::read_bytes(trash_ / "files/Album/inside.jpg"), "inside");
  auto link = recycle_path(temp_ / "broken link");
  ASSERT_TRUE(link) << link.error();
  EXPECT_TRUE(fs::is_symlink(trash_ / "files/broken link"));
  auto odd = recycle_path(temp_ / odd_name);
  ASSERT_TRUE(odd) << odd.error();
  EXPECT_EQ(read_trash_info(trash_ / "info" / (odd_name + ".trashinfo")), (temp_ / odd_name).native() + " recent");
  auto long_one = recycle_path(temp_ / long_name);
  ASSERT_TRUE(long_one) << long_one.error();
  EXPECT_EQ(core::read_bytes(*long_one->recycled_to), "long");
  EXPECT_LE((long_one->recycled_to->filename().native() + ".trashinfo").size(), 255u);
  EXPECT_EQ(core::names_in(temp_.path()), (std::vector<std::string>{"data"}));
}

TEST_F(HomeTrash, WhatCannotBeTrashedStaysWithItsSentence) {
  EXPECT_EQ(recycle_path(""), std::unexpected(std::string("cannot make an empty path absolute")));
  EXPECT_EQ(recycle_path(temp_ / "gone.jpg"), std::unexpected(std::string("gone.jpg is no longer there.")));
  EXPECT_EQ(recycle_path("/"), std::unexpected(std::string("/ can't go to the Trash on this drive, so it was left "
                                                           "where it is (it is never deleted permanently).")));

  core::write_bytes(temp_ / "Locked/kept.jpg", "kept");
  ImmutableFolder locked(temp_ / "Locked");
  if (!locked.made()) GTEST_SKIP() << "chattr +i is refused here";
  EXPECT_EQ(recycle_path(temp_ / "Locked/kept.jpg"),
            std::unexpected(std::string("kept.jpg couldn't be moved to the Trash (Operation not permitted).")));
  EXPECT_EQ(core::read_bytes(temp_ / "Locked/kept.jpg"), "kept");
  // No record is left for an item that did not arrive.
  EXPECT_TRUE(core::names_in(trash_ / "info").empty());
}

TEST(TrashInfo, TheRecordsTextIsExact) {
  EXPECT_EQ(core::percent_encode_path("/home/ana/Trip 2024/caf\xc3\xa9 #1?.jpg"),
            "/home/ana/Trip%202024/caf%C3%A9%20%231%3F.jpg");
  EXPECT_EQ(core::percent_encode_path("a-b_c.d~e/%"), "a-b_c.d~e/%25");
  const std::time_t moment = 1700000000;
  std::tm local{};
  ::localtime_r(&moment, &local);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  EXPECT_EQ(trash_info_text("/p/a b.jpg", moment),
            std::string("[Trash Info]\nPath=/p/a%20b.jpg\nDeletionDate=") + date + "\n");
}

TEST(RecycleFailureReason, StoppedOrInUse) {
  EXPECT_EQ(recycle_failure_reason(true), "the operation was stopped");
  EXPECT_EQ(recycle_failure_reason(false), "it is in use or protected");
}

// Another file system than the home Trash's: its items go to a Trash in its own top
// folder. The data folder stays on the disk.
class OtherFileSystemTrash : public ::testing::Test {
 protected:
  void mount_tmpfs() { mount(MountedFolder::tmpfs(temp_ / "card", "8m")); }
  void mount_ext4() { mount(MountedFolder::ext4(temp_ / "card.img", temp_ / "card", 8)); }
  void mount(MountedFolder folder) {
    card_ = std::make_unique<MountedFolder>(std::move(folder));
    if (card_->mounted()) core::write_bytes(card_->path() / "DCIM/IMG_0001.JPG", "card photo");
  }
  fs::path top() const { return card_->path(); }
  fs::path photo() const { return card_->path() / "DCIM/IMG_0001.JPG"; }
  std::string uid() const { return std::to_string(::geteuid()); }

  core::TempFolder temp_;
  core::ScopedEnv env_{"XDG_DATA_HOME", (temp_ / "data").native()};
  std::unique_ptr<MountedFolder> card_;
};

TEST_F(OtherFileSystemTrash, ItemsGoToTheUsersOwnTrashAtTheTopAndTheDesktopListsThem) {
  mount_ext4();
  if (!card_->mounted()) GTEST_SKIP() << card_->why_not();
  auto recycled = recycle_path(photo());
  ASSERT_TRUE(recycled) << recycled.error();
  const fs::path trash = top() / (".Trash-" + uid());
  EXPECT_EQ(recycled->recycled_to, trash / "files/IMG_0001.JPG");
  struct stat info {};
  ASSERT_EQ(::lstat(trash.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  // Relative to the top folder, so the card can come back at another mount point.
  EXPECT_EQ(read_trash_info(trash / "info/IMG_0001.JPG.trashinfo"), "DCIM/IMG_0001.JPG recent");
  EXPECT_FALSE(fs::exists(temp_ / "data/Trash/files/IMG_0001.JPG"));

  if (!desktop_trash_available()) GTEST_SKIP() << "the desktop's trash service (gvfs) is not installed";
  std::map<std::string, std::string> listed = desktop_trash_list();
  ASSERT_TRUE(listed.contains(photo().native())) << "gio trash --list does not list " << photo();
  EXPECT_TRUE(desktop_trash_restore(listed[photo().native()]));
  EXPECT_EQ(core::read_bytes(photo()), "card photo");
}

TEST_F(OtherFileSystemTrash, ASharedTrashWithTheStickyBitIsUsed) {
  mount_ext4();
  if (!card_->mounted()) GTEST_SKIP() << card_->why_not();
  fs::create_directory(top() / ".Trash");
  ::chmod((top() / ".Trash").c_str(), 01777);
  auto recycled = recycle_path(photo());
  ASSERT_TRUE(recycled) << recycled.error();
  EXPECT_EQ(recycled->recycled_to, top() / ".Trash" / uid() / "files/IMG_0001.JPG");
  EXPECT_FALSE(fs::exists(top() / (".Trash-" + uid())));

  if (!desktop_trash_available()) GTEST_SKIP() << "the desktop's trash service (gvfs) is not installed";
  EXPECT_TRUE(desktop_trash_list().contains(photo().native()));
}

// Something another user could have put in a file system's top folder, and how.
struct Planted {
  const char* what;
  std::function<void(const fs::path& at, const fs::path& elsewhere)> plant;
};

TEST_F(OtherFileSystemTrash, APlantedSharedTrashIsNeverUsed) {
  const Planted cases[] = {
      {"a link to a sticky folder",
       [](const fs::path& top, const fs::path& elsewhere) {
         fs::create_directory(elsewhere);
         ::chmod(elsewhere.c_str(), 01777);
         fs::create_directory_symlink(elsewhere, top / ".Trash");
       }},
      {"a folder without the sticky bit",
       [](const fs::path& top, const fs::path&) {
         fs::create_directory(top / ".Trash");
         ::chmod((top / ".Trash").c_str(), 0777);
       }},
  };
  for (const Planted& c : cases) {
    SCOPED_TRACE(c.what);
    mount_tmpfs();
    if (!card_->mounted()) GTEST_SKIP() << card_->why_not();
    const fs::path elsewhere = temp_ / "elsewhere";
    c.plant(top(), elsewhere);
    auto recycled = recycle_path(photo());
    ASSERT_TRUE(recycled) << recycled.error();
    EXPECT_EQ(recycled->recycled_to, top() / (".Trash-" + uid()) / "files/IMG_0001.JPG");
    EXPECT_FALSE(fs::exists(top() / ".Trash" / uid()));
    card_.reset();
    fs::remove_all(elsewhere);
  }
}

TEST_F(OtherFileSystemTrash, WithoutATrashOfOursTheItemStays) {
  const std::string refusal =
      "IMG_0001.JPG can't go to the Trash on this drive, so it was left where it is (it is never deleted "
      "permanently).";
  const Planted cases[] = {
      {"our Trash is a link",
       [](const fs::path& trash, const fs::path& elsewhere) {
         fs::create_directory(elsewhere);
         fs::create_directory_symlink(elsewhere, trash);
       }},
      {"our Trash belongs to another user",
       [](const fs::path& trash, const fs::path&) {
         fs::create_directory(trash);
         ::chmod(trash.c_str(), 0700);
         ::chown(trash.c_str(), 4242, 4242);
       }},
      {"others may write our Trash",
       [](const fs::path& trash, const fs::path&) {
         fs::create_directory(trash);
         ::chmod(trash.c_str(), 0777);
       }},
      {"the file system is read-only",
       [](const fs::path& trash, const fs::path&) {
         core::run_command("mount -o remount,ro " + core::shell_quoted(trash.parent_path()));
       }},
  };
  for (const Planted& c : cases) {
    SCOPED_TRACE(c.what);
    mount_tmpfs();
    if (!card_->mounted()) GTEST_SKIP() << card_->why_not();
    const fs::path elsewhere = temp_ / "elsewhere";
    c.plant(top() / (".Trash-" + uid()), elsewhere);
    EXPECT_EQ(recycle_path(photo()), std::unexpected(refusal));
    EXPECT_EQ(core::read_bytes(photo()), "card photo");
    if (fs::exists(elsewhere)) {
      EXPECT_TRUE(core::names_in(elsewhere).empty());
    }
    card_.reset();
    fs::remove_all(elsewhere);
  }
  // The top folder of a file system has no Trash to go into.
  mount_tmpfs();
  if (!card_->mounted()) GTEST_SKIP() << card_->why_not();
  EXPECT_EQ(recycle_path(top()),
            std::unexpected(std::string("card can't go to the Trash on this drive, so it was left where it is (it is "
                                        "never deleted permanently).")));
}

}  // namespace
}  // namespace fotarium::platform::shell
