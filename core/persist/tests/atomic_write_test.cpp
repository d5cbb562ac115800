#include "core/persist/atomic_write.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/file_fixtures.h"
#include "testing/temp_folder.h"

namespace fotarium::core {
namespace {

namespace fs = std::filesystem;

TEST(WriteFileAtomically, CreatesMissingFoldersAndLeavesNoTemporaryFile) {
  TempFolder folder;
  const fs::path target = folder / "a/b/c/settings.json";
  ASSERT_TRUE(write_file_atomically(target, "{}").has_value());
  EXPECT_EQ(read_bytes(target), "{}");
  EXPECT_EQ(names_in(folder / "a/b/c"), std::vector<std::string>{"settings.json"});

  ASSERT_TRUE(write_file_atomically(target, "").has_value());
  EXPECT_TRUE(fs::exists(target));
  EXPECT_EQ(fs::file_size(target), 0u);
  EXPECT_EQ(names_in(folder / "a/b/c"), std::vector<std::string>{"settings.json"});
}

TEST(WriteFileAtomically, WritesABareNameIntoTheCurrentFolder) {
  TempFolder folder;
  fs::path previous = fs::current_path();
  fs::current_path(folder.path());
  auto written = write_file_atomically("bare.json", "x");
  fs::current_path(previous);
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(read_bytes(folder / "bare.json"), "x");
}

TEST(WriteFileAtomically, AFailedReplaceKeepsTheTargetAndRemovesTheTemporaryFile) {
  TempFolder folder;
  // A folder that is not empty cannot be replaced by a file.
  fs::create_directories(folder / "library.json/inside");
  auto written = write_file_atomically(folder / "library.json", "new");
  ASSERT_FALSE(written.has_value());
  EXPECT_TRUE(fs::is_directory(folder / "library.json/inside"));
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"library.json"});
}

TEST(WriteFileAtomically, ANameTooLongForItsTemporaryFileFailsBeforeTouchingTheTarget) {
  TempFolder folder;
  const fs::path target = folder / std::string(240, 'n');
  {
    std::ofstream(target) << "old";
  }
  auto written = write_file_atomically(target, "new");
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error(), std::make_error_code(std::errc::filename_too_long));
  EXPECT_EQ(read_bytes(target), "old");
  EXPECT_EQ(names_in(folder.path()).size(), 1u);
}

TEST(WriteFileAtomically, AReplacedFileKeepsItsPermissions) {
  TempFolder folder;
  const fs::path target = folder / "secret.json";
  {
    std::ofstream(target) << "old";
  }
  ::chmod(target.c_str(), 0600);
  ASSERT_TRUE(write_file_atomically(target, "new").has_value());
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(read_bytes(target), "new");
}

TEST(WriteFileAtomically, ATargetThatIsALinkIsReplacedNotFollowed) {
  TempFolder folder;
  {
    std::ofstream(folder / "elsewhere.json") << "theirs";
  }
  fs::create_symlink(folder / "elsewhere.json", folder / "library.json");
  ASSERT_TRUE(write_file_atomically(folder / "library.json", "ours").has_value());
  EXPECT_FALSE(fs::is_symlink(folder / "library.json"));
  EXPECT_EQ(read_bytes(folder / "library.json"), "ours");
  EXPECT_EQ(read_bytes(folder / "elsewhere.json"), "theirs");
}

TEST(UniqueNameSuffix, StartsWithTheProcessIdAndNeverRepeats) {
  const std::string pid = fmt::format("{:x}", static_cast<unsigned>(::getpid()));
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    std::string suffix = unique_name_suffix();
    EXPECT_TRUE(suffix.starts_with(pid));
    EXPECT_EQ(suffix.find_first_not_of("0123456789abcdef"), std::string::npos) << suffix;
    EXPECT_TRUE(seen.insert(suffix).second) << suffix;
  }
}

TEST(RandomHexId, IsThirtyTwoLowerCaseHexDigitsAndNeverRepeats) {
  std::set<std::string> seen;
  for (int i = 0; i < 10000; ++i) {
    std::string id = random_hex_id();
    ASSERT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    EXPECT_TRUE(seen.insert(id).second) << id;
  }
}

}  // namespace
}  // namespace fotarium::core
