#include "platform/shell/copy_or_move.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <memory>
#include <thread>
#include <vector>

#include "platform/shell/file_copy.h"
#include "platform/shell/tests/copied_files.h"
#include "platform/shell/tests/mounted_folders.h"
#include "testing/file_fixtures.h"
#include "testing/run_command.h"
#include "testing/temp_folder.h"

namespace fotarium::platform::shell {
namespace {

namespace fs = std::filesystem;

const std::string kPermissions = " Check its permissions in the file manager \u203a Properties \u203a Permissions.";

bool has_temporary_copy(const fs::path& folder) {
  for (const std::string& name : core::names_in(folder)) {
    if (name.starts_with(".fotarium-")) return true;
  }
  return false;
}

struct stat stat_of(const fs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info;
}

class CopyOrMoveOne : public ::testing::Test {
 protected:
  void SetUp() override {
    core::write_bytes(source_ / "beach.jpg", "beach bytes");
    fs::create_directories(destination_);
  }
  core::TempFolder temp_;
  fs::path source_ = temp_ / "Source";
  fs::path destination_ = temp_ / "Destination";
};

TEST_F(CopyOrMoveOne, ATakenNameGivesTheNextNumberAndNothingIsOverwritten) {
  core::write_bytes(destination_ / "beach.jpg", "other beach");
  // A link at a free number is a taken name too, though what it points at is missing.
  fs::create_symlink(temp_ / "elsewhere.jpg", destination_ / "beach (3).jpg");
  EXPECT_EQ(copy_or_move_one(source_ / "beach.jpg", destination_, "beach.jpg", false), destination_ / "beach (2).jpg");
  EXPECT_EQ(copy_or_move_one(source_ / "beach.jpg", destination_, "beach.jpg", false), destination_ / "beach (4).jpg");
  EXPECT_EQ(core::read_bytes(destination_ / "beach.jpg"), "other beach");
  EXPECT_TRUE(same_bytes(source_ / "beach.jpg", destination_ / "beach (2).jpg"));
  EXPECT_TRUE(same_bytes(source_ / "beach.jpg", destination_ / "beach (4).jpg"));
  EXPECT_FALSE(fs::exists(temp_ / "elsewhere.jpg"));
  EXPECT_FALSE(has_temporary_copy(destination_));
}

TEST_F(CopyOrMoveOne, CopyingIntoItsOwnFolderMakesADuplicateButMovingThereIsRefused) {
  EXPECT_EQ(copy_or_move_one(source_ / "beach.jpg", source_, "beach.jpg", false), source_ / "beach (2).jpg");
  for (const fs::path& same : {source_, source_ / "", source_ / ".", temp_ / "Destination/../Source"}) {
    EXPECT_EQ(copy_or_move_one(source_ / "beach.jpg", same, "beach.jpg", true),
              std::unexpected(std::string("It is already in that folder.")))
        << same;
  }
  EXPECT_TRUE(fs::exists(source_ / "beach.jpg"));
}

TEST_F(CopyOrMoveOne, MovingIntoTheSameFolderThroughALinkLeavesTheFileInPlace) {
  fs::create_directory_symlink(source_, temp_ / "Linked");
  EXPECT_EQ(copy_or_move_one(source_ / "beach.jpg", temp_ / "Linked", "beach.jpg", true), temp_ / "Linked/beach.jpg");
  EXPECT_EQ(core::read_bytes(source_ / "beach.jpg"), "beach bytes");
}

TEST_F(CopyOrMoveOne, AMoveWithinOneFileSystemIsOneRename) {
  const ino_t inode = stat_of(source_ / "beach.jpg").st_ino;
  EXPECT_EQ(copy_or_move_one(source_ / "beach.jpg", destination_, "beach.jpg", true), destination_ / "beach.jpg");
  EXPECT_FALSE(fs::exists(source_ / "beach.jpg"));
  EXPECT_EQ(stat_of(destination_ / "beach.jpg").st_ino, inode);
}

TEST_F(CopyOrMoveOne, FailuresHaveTheirSentences) {
  fs::create_directories(source_ / "Album");
  fs::create_symlink(source_ / "beach.jpg", source_ / "link.jpg");
  ::mkfifo((source_ / "pipe").c_str(), 0600);
  core::write_bytes(temp_ / "not-a-folder", "x");
  struct Case {
    fs::path source;
    fs::path destination;
    std::string sentence;
  };
  const std::string only_files = "Only files can be copied or moved; folders are left as they are.";
  const Case cases[] = {
      {source_ / "gone.jpg", destination_, "It is no longer there."},
      {source_ / "Album", destination_, only_files},
      {source_ / "link.jpg", destination_, only_files},
      {source_ / "pipe", destination_, only_files},
      {source_ / "beach.jpg", temp_ / "Removed", "The destination folder is no longer available."},
      {source_ / "beach.jpg", temp_ / "not-a-folder", "The destination folder is no longer available."},
  };
  for (const Case& c : cases) {
    for (bool move : {false, true}) {
      EXPECT_EQ(copy_or_move_one(c.source, c.destination, c.source.filename().native(), move),
                std::unexpected(c.sentence))
          << c.source << " move " << move;
    }
  }
  EXPECT_TRUE(core::names_in(destination_).empty());
}

TEST_F(CopyOrMoveOne, WhenEveryNumberIsTakenTheItemFailsAndLeavesNoCopy) {
  core::write_bytes(destination_ / "beach.jpg", "");
  for (int n = 2; n <= 10000; ++n) {
    int fd = ::open((destination_ / ("beach (" + std::to_string(n) + ").jpg")).c_str(), O_CREAT | O_WRONLY, 0600);
    ::close(fd);
  }
  EXPECT_EQ(copy_or_move_one(source_ / "beach.jpg", destination_, "beach.jpg", false),
            std::unexpected(std::string("Too many files have this name. Choose another name.")));
  EXPECT_FALSE(has_temporary_copy(destination_));
  EXPECT_EQ(core::names_in(destination_).size(), 10000u);
}

TEST_F(CopyOrMoveOne, AStopBeforeTheStartCopiesNothing) {
  std::atomic<bool> stop{true};
  EXPECT_EQ(copy_or_move_one(source_ / "beach.jpg", destination_, "beach.jpg", false, &stop),
            std::unexpected(std::string("Stopped.")));
  EXPECT_TRUE(core::names_in(destination_).empty());
}

// Stops the copy as soon as its first bytes have arrived, so that it is under way.
class StopOnFirstBytes {
 public:
  StopOnFirstBytes()
      : stopper_([this] {
          while (bytes.load() == 0) std::this_thread::yield();
          stop.store(true);
        }) {}
  // A copy that failed before its first bytes must not leave the stopper waiting.
  ~StopOnFirstBytes() { bytes.store(1); }
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> bytes{0};

 private:
  std::jthread stopper_;
};

TEST_F(CopyOrMoveOne, AStopDuringALargeCopyLeavesNoPartialFileAndTheSourceUntouched) {
  make_random_file(source_ / "clip.mov", 64);
  const std::string before = sha256_of(source_ / "clip.mov");
  StopOnFirstBytes copy;
  EXPECT_EQ(copy_or_move_one(source_ / "clip.mov", destination_, "clip.mov", false, &copy.stop, &copy.bytes),
            std::unexpected(std::string("Stopped.")));
  EXPECT_LT(copy.bytes.load(), 64u << 20);
  EXPECT_TRUE(core::names_in(destination_).empty());
  EXPECT_EQ(sha256_of(source_ / "clip.mov"), before);
}

TEST_F(CopyOrMoveOne, APlantedLinkNeverRedirectsTheCopysWrite) {
  fs::create_symlink(temp_ / "victim", temp_ / "planted");
  EXPECT_EQ(copy_file_exclusive(source_ / "beach.jpg", temp_ / "planted", {}, CopyDurability::Cached),
            std::unexpected(EEXIST));
  EXPECT_FALSE(fs::exists(temp_ / "victim"));
  EXPECT_TRUE(fs::is_symlink(temp_ / "planted"));
  // A source that became a link is not followed either.
  EXPECT_EQ(copy_file_exclusive(temp_ / "planted", temp_ / "copy", {}, CopyDurability::Cached), std::unexpected(ELOOP));
  EXPECT_FALSE(fs::exists(temp_ / "copy"));
}

TEST_F(CopyOrMoveOne, ACopyKeepsTheBytesPermissionsAndModifiedTime) {
  make_random_file(source_ / "IMG_0001.CR2", 9);
  ::chmod((source_ / "IMG_0001.CR2").c_str(), 0640);
  const timespec times[2] = {{1000000000, 0}, {1200000000, 123456789}};
  ::utimensat(AT_FDCWD, (source_ / "IMG_0001.CR2").c_str(), times, 0);
  EXPECT_EQ(copy_or_move_one(source_ / "IMG_0001.CR2", destination_, "IMG_0001.CR2", false),
            destination_ / "IMG_0001.CR2");
  EXPECT_TRUE(same_bytes(source_ / "IMG_0001.CR2", destination_ / "IMG_0001.CR2"));
  struct stat copy = stat_of(destination_ / "IMG_0001.CR2");
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(copy.st_mode & 0777, 0640u & ~mask);
  EXPECT_EQ(copy.st_mtim.tv_sec, 1200000000);
  EXPECT_EQ(copy.st_mtim.tv_nsec, 123456789);
}

class AcrossFileSystems : public CopyOrMoveOne {
 protected:
  void SetUp() override {
    CopyOrMoveOne::SetUp();
    card_ = std::make_unique<MountedFolder>(MountedFolder::tmpfs(temp_ / "card", "64m"));
    if (!card_->mounted()) GTEST_SKIP() << card_->why_not();
  }
  void TearDown() override { card_.reset(); }
  std::unique_ptr<MountedFolder> card_;
};

TEST_F(AcrossFileSystems, AMoveCopiesThroughATemporaryFileAndThenRemovesTheSource) {
  make_random_file(source_ / "clip.mov", 20);
  core::write_bytes(temp_ / "reference.mov", core::read_bytes(source_ / "clip.mov"));
  const timespec times[2] = {{1000000000, 0}, {1300000000, 0}};
  ::utimensat(AT_FDCWD, (source_ / "clip.mov").c_str(), times, 0);
  std::atomic<std::uint64_t> bytes{0};
  EXPECT_EQ(copy_or_move_one(source_ / "clip.mov", card_->path(), "clip.mov", true, nullptr, &bytes),
            card_->path() / "clip.mov");
  EXPECT_FALSE(fs::exists(source_ / "clip.mov"));
  EXPECT_TRUE(same_bytes(temp_ / "reference.mov", card_->path() / "clip.mov"));
  EXPECT_EQ(stat_of(card_->path() / "clip.mov").st_mtim.tv_sec, 1300000000);
  EXPECT_EQ(bytes.load(), 20u << 20);
  EXPECT_FALSE(has_temporary_copy(card_->path()));

  // And back to the disk, to a taken name.
  core::write_bytes(source_ / "clip.mov", "taken");
  EXPECT_EQ(copy_or_move_one(card_->path() / "clip.mov", source_, "clip.mov", true), source_ / "clip (2).mov");
  EXPECT_TRUE(same_bytes(temp_ / "reference.mov", source_ / "clip (2).mov"));
  EXPECT_TRUE(core::names_in(card_->path()).empty());
}

TEST_F(AcrossFileSystems, AStoppedMoveLeavesTheSourceWhereItWas) {
  make_random_file(source_ / "clip.mov", 48);
  const std::string before = sha256_of(source_ / "clip.mov");
  StopOnFirstBytes move;
  EXPECT_EQ(copy_or_move_one(source_ / "clip.mov", card_->path(), "clip.mov", true, &move.stop, &move.bytes),
            std::unexpected(std::string("Stopped.")));
  EXPECT_TRUE(core::names_in(card_->path()).empty());
  EXPECT_EQ(sha256_of(source_ / "clip.mov"), before);
}

TEST_F(AcrossFileSystems, AFullDestinationFailsTheCopyAndLeavesNothing) {
  make_random_file(source_ / "clip.mov", 80);
  for (bool move : {false, true}) {
    EXPECT_EQ(copy_or_move_one(source_ / "clip.mov", card_->path(), "clip.mov", move),
              std::unexpected(std::string("It couldn't be copied: the destination drive is full.")));
    EXPECT_TRUE(core::names_in(card_->path()).empty());
  }
  EXPECT_TRUE(fs::exists(source_ / "clip.mov"));
}

TEST_F(AcrossFileSystems, ASourceThatCannotBeRemovedStaysAndTheCopyIsKept) {
  ImmutableFolder locked(source_);
  if (!locked.made()) GTEST_SKIP() << "chattr +i is refused here";
  EXPECT_EQ(copy_or_move_one(source_ / "beach.jpg", card_->path(), "beach.jpg", true),
            std::unexpected(std::string("Copied, but the original couldn't be removed: access is denied.")));
  EXPECT_TRUE(same_bytes(source_ / "beach.jpg", card_->path() / "beach.jpg"));
}

TEST_F(CopyOrMoveOne, AFolderThatCannotBeWrittenIsNamed) {
  fs::create_directories(temp_ / "Locked");
  ImmutableFolder locked_destination(temp_ / "Locked");
  ImmutableFolder locked_source(source_);
  if (!locked_destination.made() || !locked_source.made()) GTEST_SKIP() << "chattr +i is refused here";
  for (bool move : {false, true}) {
    EXPECT_EQ(copy_or_move_one(source_ / "beach.jpg", temp_ / "Locked", "beach.jpg", move),
              std::unexpected("\u201cLocked\u201d can't be written to (access is denied)." + kPermissions));
  }
  // Out of a folder that may not change into one that may: the source's folder is named.
  EXPECT_EQ(copy_or_move_one(source_ / "beach.jpg", destination_, "beach.jpg", true),
            std::unexpected("\u201cSource\u201d can't be written to (access is denied)." + kPermissions));
  EXPECT_TRUE(core::names_in(destination_).empty());
  EXPECT_TRUE(core::names_in(temp_ / "Locked").empty());
}

TEST_F(CopyOrMoveOne, AReadOnlyFileSystemIsWriteProtected) {
  MountedFolder card = MountedFolder::tmpfs(temp_ / "card", "1m", /*read_only=*/true);
  if (!card.mounted()) GTEST_SKIP() << card.why_not();
  EXPECT_EQ(copy_or_move_one(source_ / "beach.jpg", card.path(), "beach.jpg", false),
            std::unexpected("\u201ccard\u201d can't be written to (the drive is write-protected)." + kPermissions));
}

TEST(MoveFile, NeverReplacesWhatIsAtTheTarget) {
  core::TempFolder temp;
  core::write_bytes(temp / "a.jpg", "a");
  core::write_bytes(temp / "b.jpg", "b");
  EXPECT_EQ(move_file(temp / "a.jpg", temp / "b.jpg"), std::unexpected(EEXIST));
  EXPECT_EQ(core::read_bytes(temp / "b.jpg"), "b");
  fs::create_symlink(temp / "victim", temp / "dangling");
  EXPECT_EQ(move_file(temp / "a.jpg", temp / "dangling"), std::unexpected(EEXIST));
  EXPECT_FALSE(fs::exists(temp / "victim"));
  EXPECT_TRUE(move_file(temp / "a.jpg", temp / "A.jpg").has_value());
  EXPECT_EQ(core::names_in(temp.path()), (std::vector<std::string>{"A.jpg", "b.jpg", "dangling"}));
}

}  // namespace
}  // namespace fotarium::platform::shell
