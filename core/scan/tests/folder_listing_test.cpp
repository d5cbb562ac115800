#include "core/scan/folder_listing.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "testing/file_fixtures.h"
#include "testing/temp_folder.h"

namespace fotarium::core {
namespace {

namespace fs = std::filesystem;

class FolderListing : public ::testing::Test {
 protected:
  void write_file(const std::string& name, const std::string& content) { write_bytes(root_ / name, content); }
  // Sets a file's last-write time without following a link.
  void set_modified(const std::string& name, std::int64_t seconds, long nanoseconds) {
    timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, (root_ / name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << name;
  }

  TempFolder root_;
};

TEST_F(FolderListing, DescribesFilesFoldersLinksAndDotNames) {
  write_file("a.jpg", "12345");
  set_modified("a.jpg", 1'700'000'000, 123'999'999);
  write_file("old.jpg", "x");
  set_modified("old.jpg", -86'400, 0);
  write_file(".hidden.jpg", "");
  write_file("bad\xff.jpg", "xy");
  write_file("back\\slash.jpg", "");
  fs::create_directory(root_ / "sub");
  fs::create_directory(root_ / ".thumbnails");
  fs::create_directory_symlink(root_ / "sub", root_ / "link-to-sub");
  fs::create_symlink("a.jpg", root_ / "link-to-file");
  fs::create_symlink("nowhere", root_ / "broken");
  ASSERT_EQ(mkfifo((root_ / "pipe").c_str(), 0600), 0);

  auto listed = list_directory_entries(root_.path());
  ASSERT_TRUE(listed.has_value()) << listed.error();
  std::map<std::string, DirEntryInfo> by_name;
  for (const DirEntryInfo& entry : *listed) by_name[entry.name] = entry;
  ASSERT_EQ(listed->size(), by_name.size());

  std::set<std::string> names;
  for (const auto& [name, entry] : by_name) names.insert(name);
  EXPECT_EQ(names, (std::set<std::string>{"a.jpg", "old.jpg", ".hidden.jpg", "bad\uFFFD.jpg", "back\\slash.jpg", "sub",
                                          ".thumbnails", "link-to-sub", "link-to-file", "broken", "pipe"}));

  struct Expected {
    std::string name;
    bool is_file;
    bool is_dir;
    bool is_reparse_point;
    bool hidden;
  };
  const Expected kinds[] = {
      {"a.jpg", true, false, false, false},        {".hidden.jpg", true, false, false, true},
      {"bad\uFFFD.jpg", true, false, false, false}, {"back\\slash.jpg", true, false, false, false},
      {"sub", false, true, false, false},          {".thumbnails", false, true, false, true},
      {"link-to-sub", false, false, true, false},  {"link-to-file", false, false, true, false},
      {"broken", false, false, true, false},       {"pipe", false, false, false, false},
  };
  for (const Expected& e : kinds) {
    const DirEntryInfo& entry = by_name[e.name];
    EXPECT_EQ(entry.is_file, e.is_file) << e.name;
    EXPECT_EQ(entry.is_dir, e.is_dir) << e.name;
    EXPECT_EQ(entry.is_reparse_point, e.is_reparse_point) << e.name;
    EXPECT_EQ(entry.hidden_or_system, e.hidden) << e.name;
  }

  EXPECT_EQ(by_name["a.jpg"].size, 5u);
  EXPECT_EQ(by_name["a.jpg"].modified, 1'700'000'000'123.0);  // whole milliseconds
  EXPECT_EQ(by_name["bad\uFFFD.jpg"].size, 2u);
  EXPECT_EQ(by_name["old.jpg"].modified, 0.0);  // before 1970
  // A link is described by itself, not by what it points at.
  EXPECT_EQ(by_name["link-to-file"].size, std::string("a.jpg").size());
}

TEST_F(FolderListing, ListsAnEmptyFolderAsNothing) {
  auto listed = list_directory_entries(root_.path());
  ASSERT_TRUE(listed.has_value());
  EXPECT_TRUE(listed->empty());
}

TEST_F(FolderListing, FailsOnlyWhenTheFolderCannotBeOpened) {
  auto missing = list_directory_entries(root_ / "missing");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "No such file or directory");

  write_file("a.jpg", "");
  auto not_a_folder = list_directory_entries(root_ / "a.jpg");
  ASSERT_FALSE(not_a_folder.has_value());
  EXPECT_EQ(not_a_folder.error(), "Not a directory");

  // Following a link to a folder is the caller's choice: a folder path that is a link
  // lists the folder it points at.
  fs::create_directory(root_ / "sub");
  write_file("sub/b.jpg", "");
  fs::create_directory_symlink(root_ / "sub", root_ / "link");
  auto through_link = list_directory_entries(root_ / "link");
  ASSERT_TRUE(through_link.has_value());
  ASSERT_EQ(through_link->size(), 1u);
  EXPECT_EQ(through_link->front().name, "b.jpg");
}

TEST(FolderSetToList, KeepsTheSetsByteOrder) {
  const std::set<std::string> folders = {"b", "B", "a/b", "", "é", "z", "a"};
  EXPECT_EQ(folder_set_to_list(folders), (std::vector<std::string>{"", "B", "a", "a/b", "b", "z", "é"}));
}

}  // namespace
}  // namespace fotarium::core
