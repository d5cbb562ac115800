#include "platform/shell/rename.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/text/file_names.h"
#include "platform/shell/tests/mounted_folders.h"
#include "testing/file_fixtures.h"
#include "testing/temp_folder.h"

namespace fotarium::platform::shell {
namespace {

namespace fs = std::filesystem;

class Rename : public ::testing::Test {
 protected:
  void SetUp() override {
    core::write_bytes(folder_ / "photo.jpg", "photo");
    core::write_bytes(folder_ / "other.jpg", "other");
  }
  core::TempFolder temp_;
  fs::path folder_ = temp_ / "Trip";
};

TEST_F(Rename, TheCheckAcceptsAFreeNameOrItsOwnAndRefusesTheRest) {
  fs::create_symlink(temp_ / "nowhere", folder_ / "dangling.jpg");
  struct Case {
    fs::path path;
    std::string new_name;
    std::expected<std::string, std::string> answer;
  };
  const Case cases[] = {
      {folder_ / "photo.jpg", "beach.jpg", "beach.jpg"},
      {folder_ / "photo.jpg", "photo.jpg", "photo.jpg"},
      {folder_ / "photo.jpg", "Photo.JPG", "Photo.JPG"},
      {folder_ / "photo.jpg", "other.jpg",
       std::unexpected("There is already a file named \u201cother.jpg\u201d in this folder. Choose another name.")},
      {folder_ / "photo.jpg", "dangling.jpg",
       std::unexpected("There is already a file named \u201cdangling.jpg\u201d in this folder. Choose another name.")},
      {folder_ / "photo.jpg", "a|b.jpg", std::unexpected(core::validate_file_name("a|b.jpg").error())},
      {folder_ / "photo.jpg", "../photo.jpg", std::unexpected(core::validate_file_name("../photo.jpg").error())},
      {folder_ / "photo.jpg", "", std::unexpected(std::string("Enter a name."))},
      {"photo.jpg", "beach.jpg", std::unexpected(std::string("This file can't be renamed."))},
  };
  for (const Case& c : cases) EXPECT_EQ(rename_check(c.path, c.new_name), c.answer) << c.new_name;
}

TEST_F(Rename, RenamesInPlaceNeverOverAnotherFile) {
  EXPECT_EQ(rename_path(folder_ / "photo.jpg", "Photo.JPG"), folder_ / "Photo.JPG");
  EXPECT_EQ(rename_path(folder_ / "Photo.JPG", "Photo.JPG"), folder_ / "Photo.JPG");
  EXPECT_EQ(rename_path(folder_ / "Photo.JPG", "other.jpg"),
            std::unexpected("There is already a file named \u201cother.jpg\u201d in this folder. Choose another name."));
  EXPECT_EQ(rename_path(folder_ / "gone.jpg", "beach.jpg"), std::unexpected(std::string("It is no longer there.")));
  EXPECT_EQ(core::names_in(folder_), (std::vector<std::string>{"Photo.JPG", "other.jpg"}));
  EXPECT_EQ(core::read_bytes(folder_ / "Photo.JPG"), "photo");
  EXPECT_EQ(core::read_bytes(folder_ / "other.jpg"), "other");
}

TEST_F(Rename, AFolderThatMayNotChangeGivesTheReason) {
  ImmutableFolder locked(folder_);
  if (!locked.made()) GTEST_SKIP() << "chattr +i is refused here";
  EXPECT_EQ(rename_path(folder_ / "photo.jpg", "beach.jpg"),
            std::unexpected(std::string("It couldn't be renamed: access is denied.")));
}

}  // namespace
}  // namespace fotarium::platform::shell
