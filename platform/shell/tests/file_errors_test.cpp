#include "platform/shell/file_errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/shell/tests/mounted_folders.h"
#include "testing/file_fixtures.h"
#include "testing/run_command.h"
#include "testing/temp_folder.h"

namespace fotarium::platform::shell {
namespace {

namespace fs = std::filesystem;

const std::string kPermissions = " Check its permissions in the file manager \u203a Properties \u203a Permissions.";

// Python's os.strerror reads the same C library's messages: one line per code.
std::vector<std::string> python_strerror(const std::vector<int>& codes) {
  std::string list;
  for (int code : codes) list += std::to_string(code) + ",";
  return core::lines_of(
      core::command_output("python3 -c 'import os; print(\"\\n\".join(os.strerror(c) for c in [" + list + "]))'")
          .value_or(""));
}

TEST(FileErrorReason, EachSystemErrorHasItsPhrase) {
  struct Case {
    int code;
    const char* phrase;
  };
  const Case cases[] = {
      {ENOENT, "it is no longer there"},
      {ENOTDIR, "it is no longer there"},
      {EACCES, "access is denied"},
      {EPERM, "access is denied"},
      {EROFS, "the drive is write-protected"},
      {ENOMEDIUM, "the drive isn't ready"},
      {ETXTBSY, "it is open in another app"},
      {EBUSY, "it is open in another app"},
      {ENOSPC, "the destination drive is full"},
      {EDQUOT, "the destination drive is full"},
      {ENETUNREACH, "the network location can't be reached"},
      {EHOSTDOWN, "the network location can't be reached"},
      {ESTALE, "the network location can't be reached"},
      {ENAMETOOLONG, "the path is too long"},
      {ECANCELED, "Stopped."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(file_error_reason(c.code), c.phrase) << "errno " << c.code;
  }
}

TEST(FileErrorReason, AnyOtherErrorGivesTheSystemsMessageWithItsNumber) {
  const std::vector<int> codes = {0, EIO, EINVAL, ELOOP, 4000};
  const std::vector<std::string> messages = python_strerror(codes);
  ASSERT_EQ(messages.size(), codes.size());
  for (std::size_t i = 0; i < codes.size(); ++i) {
    EXPECT_EQ(file_error_reason(codes[i]), messages[i] + " (os error " + std::to_string(codes[i]) + ")");
  }
  EXPECT_EQ(move_failed_sentence(EIO), "It couldn't be moved: Input/output error (os error 5).");
  EXPECT_EQ(move_failed_sentence(EACCES), "It couldn't be moved: access is denied.");
}

class UnwritableFolder : public ::testing::Test {
 protected:
  core::TempFolder temp_;
};

TEST_F(UnwritableFolder, NamesTheFirstFolderThatCannotBeWrittenAndLeavesNoProbe) {
  fs::create_directories(temp_ / "Open");
  fs::create_directories(temp_ / "Locked");
  ImmutableFolder locked(temp_ / "Locked");
  if (!locked.made()) GTEST_SKIP() << "chattr +i is refused here";

  const std::vector<std::optional<fs::path>> folders = {std::nullopt, temp_ / "Open", temp_ / "Locked"};
  EXPECT_EQ(unwritable_folder_sentence(EACCES, folders),
            "\u201cLocked\u201d can't be written to (access is denied)." + kPermissions);
  // The reason is the failed operation's, not the probe's.
  EXPECT_EQ(unwritable_folder_sentence(EROFS, folders),
            "\u201cLocked\u201d can't be written to (the drive is write-protected)." + kPermissions);
  EXPECT_TRUE(core::names_in(temp_ / "Open").empty());
  EXPECT_TRUE(core::names_in(temp_ / "Locked").empty());
}

TEST_F(UnwritableFolder, NothingWhenEveryFolderTakesAFileOrTheErrorIsAnother) {
  fs::create_directories(temp_ / "Open");
  fs::create_directories(temp_ / "Locked");
  ImmutableFolder locked(temp_ / "Locked");
  if (!locked.made()) GTEST_SKIP() << "chattr +i is refused here";

  const std::vector<std::optional<fs::path>> writable = {temp_ / "Open", temp_.path()};
  EXPECT_EQ(unwritable_folder_sentence(EPERM, writable), std::nullopt);
  EXPECT_TRUE(core::names_in(temp_ / "Open").empty());
  const std::vector<std::optional<fs::path>> locked_only = {temp_ / "Locked"};
  for (int code : {ENOSPC, EIO, EEXIST, 0}) EXPECT_EQ(unwritable_folder_sentence(code, locked_only), std::nullopt);
}

TEST_F(UnwritableFolder, AReadOnlyFileSystemIsNamedByItsFolder) {
  MountedFolder card = MountedFolder::tmpfs(temp_ / "card", "1m", /*read_only=*/true);
  if (!card.mounted()) GTEST_SKIP() << card.why_not();
  const std::vector<std::optional<fs::path>> folders = {card.path() / ""};
  EXPECT_EQ(unwritable_folder_sentence(EROFS, folders),
            "\u201ccard\u201d can't be written to (the drive is write-protected)." + kPermissions);
}

}  // namespace
}  // namespace fotarium::platform::shell
