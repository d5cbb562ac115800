#include "core/text/numbered_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "testing/temp_folder.h"

namespace fotarium::core {
namespace {

namespace fs = std::filesystem;

TEST(NumberedFileName, PutsTheNumberBeforeTheExtension) {
  struct Case {
    std::string name;
    std::uint32_t n;
    std::string numbered;
  };
  const Case cases[] = {
      {"photo.jpg", 0, "photo.jpg"},
      {"photo.jpg", 1, "photo (2).jpg"},
      {"photo.jpg", 9'999, "photo (10000).jpg"},
      {"archive.tar.gz", 1, "archive.tar (2).gz"},
      {"notes", 2, "notes (3)"},
      {".hidden", 1, ".hidden (2)"},  // a leading "." is no extension
      {".config.json", 1, ".config (2).json"},
      {"name.", 1, "name (2)."},
      {"", 1, " (2)"},
      {"a.b", std::numeric_limits<std::uint32_t>::max(), "a (4294967296).b"},
  };
  for (const Case& c : cases) EXPECT_EQ(numbered_file_name(c.name, c.n), c.numbered) << c.name << " " << c.n;
}

class FirstFreeName : public ::testing::Test {
 protected:
  void touch(const fs::path& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0) << path;
    ::close(fd);
  }

  TempFolder folder_;
};

TEST_F(FirstFreeName, TakesTheFirstNumberWithNoEntry) {
  EXPECT_EQ(first_free_numbered_name(folder_.path(), "photo.jpg"), "photo.jpg");

  touch(folder_ / "photo.jpg");
  touch(folder_ / "photo (2).jpg");
  touch(folder_ / "photo (4).jpg");
  EXPECT_EQ(first_free_numbered_name(folder_.path(), "photo.jpg"), "photo (3).jpg");
  // Another letter case is another name.
  EXPECT_EQ(first_free_numbered_name(folder_.path(), "PHOTO.jpg"), "PHOTO.jpg");
}

TEST_F(FirstFreeName, FoldersAndDanglingLinksHoldTheirNames) {
  fs::create_directory(folder_ / "clip.mp4");
  fs::create_symlink(folder_ / "nowhere", folder_ / "clip (2).mp4");
  EXPECT_EQ(first_free_numbered_name(folder_.path(), "clip.mp4"), "clip (3).mp4");
}

TEST_F(FirstFreeName, NoneWhenEveryCandidateIsTaken) {
  for (std::uint32_t n = 0; n < 9'999; ++n) touch(folder_ / numbered_file_name("a.jpg", n));
  EXPECT_EQ(first_free_numbered_name(folder_.path(), "a.jpg"), "a (10000).jpg");
  touch(folder_ / "a (10000).jpg");
  EXPECT_EQ(first_free_numbered_name(folder_.path(), "a.jpg"), std::nullopt);
}

// A name the file system cannot tell about is not free: a file that exists there could
// be replaced.
TEST_F(FirstFreeName, AFailedLookIsNotAFreeName) {
  // A regular file in place of the folder: every look fails with "not a directory".
  touch(folder_ / "plain");
  EXPECT_EQ(first_free_numbered_name(folder_ / "plain", "photo.jpg"), std::nullopt);
  EXPECT_EQ(first_free_numbered_name(folder_ / "plain" / "sub", "photo.jpg"), std::nullopt);

  // The name itself exists; every numbered one is too long for the file system.
  std::string longest(255, 'x');  // the longest name the file system takes
  longest.replace(251, 4, ".jpg");
  touch(folder_ / longest);
  EXPECT_EQ(first_free_numbered_name(folder_.path(), longest), std::nullopt);
}

TEST_F(FirstFreeName, AFolderThatCannotBeSearchedHasNoFreeName) {
  if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  fs::create_directory(folder_ / "locked");
  fs::permissions(folder_ / "locked", fs::perms::none);
  EXPECT_EQ(first_free_numbered_name(folder_ / "locked", "photo.jpg"), std::nullopt);
}

TEST(NumberedLabel, AddsTheNumberInsideAClosingBracket) {
  struct Case {
    std::string label;
    std::uint32_t n;
    std::string numbered;
  };
  const Case cases[] = {
      {"Trip", 0, "Trip"},
      {"Trip", 1, "Trip"},
      {"Trip", 2, "Trip 2"},
      {"Trip", 9'999, "Trip 9999"},
      {"Trip (9:16)", 2, "Trip (9:16 2)"},
      {" (Square Reel)", 2, " (Square Reel 2)"},
      {"Trip (1) x", 3, "Trip (1) x 3"},
      {"", 3, " 3"},
      {")", 2, " 2)"},
  };
  for (const Case& c : cases) EXPECT_EQ(numbered_label(c.label, c.n), c.numbered) << c.label << " " << c.n;
}

}  // namespace
}  // namespace fotarium::core
