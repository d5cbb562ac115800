#include "platform/files/file_times.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/run_command.h"
#include "testing/temp_folder.h"

namespace fotarium::platform::files {
namespace {

// The file's modified and access times in nanoseconds, as Python's os.stat reads them.
std::pair<long long, long long> python_times_ns(const std::filesystem::path& path) {
  auto output = core::command_output("python3 -c 'import os,sys; s = os.stat(sys.argv[1]); "
                                     "print(s.st_mtime_ns, s.st_atime_ns)' " +
                                     core::shell_quoted(path));
  EXPECT_TRUE(output.has_value());
  long long modified = 0;
  long long accessed = 0;
  std::sscanf(output.value_or("0 0").c_str(), "%lld %lld", &modified, &accessed);
  return {modified, accessed};
}

class FileTimesTest : public ::testing::Test {
 protected:
  void SetUp() override { std::ofstream(file) << "picture"; }
  core::TempFolder folder;
  std::filesystem::path file = folder / "photo.jpg";
};

TEST_F(FileTimesTest, SetsModifiedTimeCutToMillisecondsAndLeavesAccessTime) {
  // The access time set apart first, so that a change of it would show.
  ASSERT_EQ(core::run_command("touch -a -d @1000000000.5 " + core::shell_quoted(file)).status, 0);
  struct Case {
    double set;
    long long stored_ns;  // what the file holds
    double read;          // what file_times_ms gives back
  };
  const Case cases[] = {
      {1'700'000'000'123.9, 1'700'000'000'123'000'000, 1'700'000'000'123},
      {86'400'000, 86'400'000'000'000, 86'400'000},
      {0, 0, 0},
      // Before 1970 the fraction is cut toward 1970 as well.
      {-1'500.7, -1'500'000'000, -1'500},
      {-86'400'000'000.25, -86'400'000'000'000'000, -86'400'000'000},
  };
  for (const Case& c : cases) {
    auto after = set_file_times_ms(file, c.set, std::nullopt);
    ASSERT_TRUE(after.has_value()) << after.error();
    EXPECT_EQ(after->modified, c.read) << c.set;
    auto [modified_ns, accessed_ns] = python_times_ns(file);
    EXPECT_EQ(modified_ns, c.stored_ns) << c.set;
    EXPECT_EQ(accessed_ns, 1'000'000'000'500'000'000) << c.set;
    EXPECT_EQ(file_times_ms(file)->modified, c.read) << c.set;
  }
}

TEST_F(FileTimesTest, ReadsTimesWrittenByOtherProgramsCutTowardNineteenSeventy) {
  struct Case {
    const char* touch;
    double modified;
  };
  const Case cases[] = {
      {"@1600000000.9999999", 1'600'000'000'999},
      {"@-1.0001", -1'000},
      {"@-0.5", -500},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(core::run_command(std::string("touch -m -d ") + c.touch + " " + core::shell_quoted(file)).status, 0);
    EXPECT_EQ(file_times_ms(file)->modified, c.modified) << c.touch;
  }
}

TEST_F(FileTimesTest, CreationTimeIsReadAndNeverClaimedAsSet) {
  auto before = file_times_ms(file);
  ASSERT_TRUE(before.has_value());
  auto birth = core::command_output("stat -c %W " + core::shell_quoted(file));
  ASSERT_TRUE(birth.has_value());
  long long birth_seconds = std::stoll(*birth);
  if (birth_seconds == 0) {
    EXPECT_EQ(before->created, std::nullopt) << "the file system keeps no creation time";
    return;
  }
  ASSERT_TRUE(before->created.has_value());
  EXPECT_EQ(static_cast<long long>(*before->created / 1000), birth_seconds);

  // Asked to move the creation time back a year: the modified time moves, the creation
  // time the file reports is what it really is, unchanged.
  auto after = set_file_times_ms(file, *before->created - 3.15e10, *before->created - 3.15e10);
  ASSERT_TRUE(after.has_value()) << after.error();
  EXPECT_EQ(after->modified, *before->created - 3.15e10);
  EXPECT_EQ(after->created, before->created);
  EXPECT_EQ(file_times_ms(file)->created, before->created);
}

TEST_F(FileTimesTest, ReadOnlyFileOfOursCanBeDated) {
  std::filesystem::permissions(file, std::filesystem::perms::owner_read);
  auto after = set_file_times_ms(file, 1'500'000'000'000, std::nullopt);
  ASSERT_TRUE(after.has_value()) << after.error();
  EXPECT_EQ(after->modified, 1'500'000'000'000);
}

TEST_F(FileTimesTest, Failures) {
  auto missing = file_times_ms(folder / "gone.jpg");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "No such file or directory");
  auto set_missing = set_file_times_ms(folder / "gone.jpg", 1'000, std::nullopt);
  ASSERT_FALSE(set_missing.has_value());
  EXPECT_EQ(set_missing.error(), "No such file or directory");
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300}) {
    auto refused = set_file_times_ms(file, bad, std::nullopt);
    ASSERT_FALSE(refused.has_value()) << bad;
    EXPECT_EQ(refused.error(), "Invalid argument") << bad;
  }
}

}  // namespace
}  // namespace fotarium::platform::files
