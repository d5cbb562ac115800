#include "app/fileops/job_runners.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/fileops/tests/file_job_fixtures.h"
#include "platform/shell/tests/mounted_folders.h"
#include "testing/file_fixtures.h"
#include "testing/scoped_env.h"
#include "testing/temp_folder.h"

namespace fotarium::app {
namespace {

namespace fs = std::filesystem;
using platform::shell::MountedFolder;

const std::string kOnlyFiles = "Only files can be copied or moved; folders are left as they are.";

class FileJobs : public ::testing::Test {
 protected:
  // Runs a copy (or move) of the sources into the folder and gives the finished job.
  FileJobView transfer(std::vector<fs::path> sources, const fs::path& destination, bool copy,
                       std::string label = "") {
    const std::uint64_t id = copy ? fileops_queue_copy(ops_, std::move(sources), destination, std::move(label))
                                  : fileops_queue_move(ops_, std::move(sources), destination, std::move(label));
    std::optional<FileJobView> job = finished_job(ops_, id);
    EXPECT_TRUE(job) << "the job did not finish";
    return job.value_or(FileJobView{});
  }
  FileJobView finish(std::uint64_t id) {
    std::optional<FileJobView> job = finished_job(ops_, id);
    EXPECT_TRUE(job) << "the job did not finish";
    return job.value_or(FileJobView{});
  }
  std::vector<std::string> names_at(const fs::path& folder) const { return core::names_in(folder); }

  void TearDown() override { gate_.release(); }

  core::TempFolder temp_;
  fs::path camera_ = temp_ / "Camera";
  fs::path trips_ = temp_ / "Trips";
  WorkerGate gate_;
  QueueFixture queue_{gate_.repaint()};
  FileOps& ops_ = *queue_.ops;
};

TEST_F(FileJobs, CopiesAndMovesOnOneFileSystemKeepEveryByte) {
  make_random_file(camera_ / "beach.jpg", 3);
  make_random_file(camera_ / "clip.mov", 9);
  core::write_bytes(camera_ / "empty.txt", "");
  fs::create_directories(trips_);
  core::write_bytes(trips_ / "beach.jpg", "an older beach");

  FileJobView copied = transfer({camera_ / "beach.jpg", camera_ / "clip.mov", camera_ / "empty.txt"}, trips_, true, "Trips");
  EXPECT_EQ(copied.message, "3 files copied to Trips");
  EXPECT_EQ(names_at(trips_), (std::vector<std::string>{"beach (2).jpg", "beach.jpg", "clip.mov", "empty.txt"}));
  EXPECT_TRUE(same_bytes(camera_ / "beach.jpg", trips_ / "beach (2).jpg"));
  EXPECT_TRUE(same_bytes(camera_ / "clip.mov", trips_ / "clip.mov"));
  EXPECT_TRUE(same_bytes(camera_ / "empty.txt", trips_ / "empty.txt"));
  EXPECT_EQ(copied.done_bytes, (12u << 20));

  fs::create_directories(temp_ / "Moved");
  FileJobView moved = transfer({trips_ / "beach (2).jpg", trips_ / "clip.mov"}, temp_ / "Moved", false, "Moved");
  EXPECT_EQ(moved.message, "2 files moved to Moved");
  EXPECT_TRUE(same_bytes(camera_ / "beach.jpg", temp_ / "Moved/beach (2).jpg"));
  EXPECT_TRUE(same_bytes(camera_ / "clip.mov", temp_ / "Moved/clip.mov"));
  EXPECT_EQ(names_at(trips_), (std::vector<std::string>{"beach.jpg", "empty.txt"}));
}

TEST_F(FileJobs, CopiesAndMovesBetweenTheDiskAndATmpfsKeepEveryByte) {
  MountedFolder card = MountedFolder::tmpfs(temp_ / "card", "64m");
  if (!card.mounted()) GTEST_SKIP() << card.why_not();
  make_random_file(camera_ / "a.jpg", 5);
  make_random_file(camera_ / "b.mov", 11);
  core::write_bytes(temp_ / "reference/a.jpg", core::read_bytes(camera_ / "a.jpg"));
  core::write_bytes(temp_ / "reference/b.mov", core::read_bytes(camera_ / "b.mov"));

  FileJobView copied = transfer({camera_ / "a.jpg", camera_ / "b.mov"}, card.path(), true, "Card");
  EXPECT_EQ(copied.message, "2 files copied to Card");
  EXPECT_TRUE(same_bytes(camera_ / "a.jpg", card / "a.jpg"));
  EXPECT_TRUE(same_bytes(camera_ / "b.mov", card / "b.mov"));

  // Onto the card, where both names are taken now, and back to the disk.
  FileJobView moved_out = transfer({camera_ / "a.jpg", camera_ / "b.mov"}, card.path(), false, "Card");
  EXPECT_EQ(moved_out.message, "2 files moved to Card");
  EXPECT_TRUE(names_at(camera_).empty());
  EXPECT_TRUE(same_bytes(temp_ / "reference/a.jpg", card / "a (2).jpg"));
  EXPECT_TRUE(same_bytes(temp_ / "reference/b.mov", card / "b (2).mov"));
  FileJobView moved_back = transfer({card / "a (2).jpg", card / "b (2).mov"}, camera_, false);
  EXPECT_EQ(moved_back.message, "2 files moved");
  EXPECT_TRUE(same_bytes(temp_ / "reference/a.jpg", camera_ / "a (2).jpg"));
  EXPECT_TRUE(same_bytes(temp_ / "reference/b.mov", camera_ / "b (2).mov"));
  EXPECT_EQ(names_at(card.path()), (std::vector<std::string>{"a.jpg", "b.mov"}));
}

TEST_F(FileJobs, ARawFileTakesItsSidecarAlongUnderItsNewNumber) {
  core::write_bytes(camera_ / "IMG_0001.CR2", "raw");
  core::write_bytes(camera_ / "IMG_0001.xmp", "xmp");
  fs::create_directories(trips_);
  FileJobView first = transfer({camera_ / "IMG_0001.CR2"}, trips_, true);
  EXPECT_EQ(first.done_items, (std::vector<FileJobItem>{{camera_ / "IMG_0001.CR2", trips_ / "IMG_0001.CR2",
                                                         camera_ / "IMG_0001.xmp", trips_ / "IMG_0001.xmp"}}));
  FileJobView second = transfer({camera_ / "IMG_0001.CR2"}, trips_, true);
  EXPECT_EQ(second.done_items[0].to, trips_ / "IMG_0001 (2).CR2");
  EXPECT_EQ(second.done_items[0].sidecar_to, trips_ / "IMG_0001 (2).xmp");
  EXPECT_EQ(second.message, "1 file copied");
  // A sidecar whose name alone is taken moves the pair on to a number free for both.
  core::write_bytes(trips_ / "IMG_0001 (3).xmp", "someone else's");
  FileJobView third = transfer({camera_ / "IMG_0001.CR2"}, trips_, true);
  EXPECT_EQ(third.done_items[0].to, trips_ / "IMG_0001 (4).CR2");
  EXPECT_EQ(third.done_items[0].sidecar_to, trips_ / "IMG_0001 (4).xmp");
  EXPECT_EQ(core::read_bytes(trips_ / "IMG_0001 (3).xmp"), "someone else's");
}

TEST_F(FileJobs, AStemGroupSharesOneFreeNumberAndAListedSidecarGoesWithItsRawFile) {
  for (const char* name : {"IMG_0001.CR2", "IMG_0001.JPG", "IMG_0001.xmp"}) core::write_bytes(camera_ / name, name);
  core::write_bytes(trips_ / "IMG_0001.JPG", "taken");
  for (bool copy : {true, false}) {
    SCOPED_TRACE(copy ? "copy" : "move");
    const fs::path destination = copy ? trips_ : temp_ / "Moved";
    if (!copy) {
      fs::create_directories(destination);
      core::write_bytes(destination / "IMG_0001.JPG", "taken");
    }
    FileJobView job = transfer({camera_ / "IMG_0001.xmp", camera_ / "IMG_0001.CR2", camera_ / "IMG_0001.JPG"},
                               destination, copy);
    EXPECT_EQ(job.message, copy ? "2 files copied" : "2 files moved");
    EXPECT_TRUE(job.failures.empty());
    EXPECT_EQ(job.done_files, 3u);
    EXPECT_EQ(names_at(destination), (std::vector<std::string>{"IMG_0001 (2).CR2", "IMG_0001 (2).JPG",
                                                               "IMG_0001 (2).xmp", "IMG_0001.JPG"}));
    EXPECT_EQ(core::read_bytes(destination / "IMG_0001 (2).xmp"), "IMG_0001.xmp");
  }
  EXPECT_TRUE(names_at(camera_).empty());
}

TEST_F(FileJobs, ASidecarWithoutItsRawFileInTheRequestIsAnOrdinaryFile) {
  core::write_bytes(camera_ / "IMG_0001.CR2", "raw");
  core::write_bytes(camera_ / "IMG_0001.xmp", "xmp");
  fs::create_directories(trips_);
  FileJobView job = transfer({camera_ / "IMG_0001.xmp"}, trips_, true);
  EXPECT_EQ(job.done_items, (std::vector<FileJobItem>{{camera_ / "IMG_0001.xmp", trips_ / "IMG_0001.xmp", {}, {}}}));
}

TEST_F(FileJobs, AChosenSidecarWhoseRawFileFailsIsCopiedOnItsOwn) {
  // The RAW "file" is a folder: it fails, and the sidecar the user chose must not vanish
  // from the job.
  fs::create_directories(camera_ / "IMG_0001.CR2");
  core::write_bytes(camera_ / "IMG_0001.xmp", "xmp");
  fs::create_directories(trips_);
  for (bool sidecar_first : {true, false}) {
    SCOPED_TRACE(sidecar_first ? "sidecar listed first" : "sidecar listed last");
    fs::remove_all(trips_);
    fs::create_directories(trips_);
    std::vector<fs::path> sources = {camera_ / "IMG_0001.CR2", camera_ / "IMG_0001.xmp"};
    if (sidecar_first) std::swap(sources[0], sources[1]);
    FileJobView job = transfer(sources, trips_, true, "Trips");
    EXPECT_EQ(job.failures, (std::vector<FileJobFailure>{{"IMG_0001.CR2", kOnlyFiles}}));
    EXPECT_EQ(job.done_items,
              (std::vector<FileJobItem>{{camera_ / "IMG_0001.xmp", trips_ / "IMG_0001.xmp", {}, {}}}));
    EXPECT_EQ(job.message, "1 file copied to Trips \u00b7 1 not copied");
    EXPECT_EQ(job.done_files, 2u);
    EXPECT_EQ(core::read_bytes(trips_ / "IMG_0001.xmp"), "xmp");
  }
}

TEST_F(FileJobs, ASidecarThatCannotFollowItsRawFileIsAFailureLine) {
  core::write_bytes(camera_ / "IMG_0001.CR2", "raw");
  core::write_bytes(temp_ / "elsewhere.xmp", "xmp");
  // A link as the sidecar: the RAW file goes, the link is no file to copy.
  fs::create_symlink(temp_ / "elsewhere.xmp", camera_ / "IMG_0001.xmp");
  fs::create_directories(trips_);
  FileJobView job = transfer({camera_ / "IMG_0001.CR2"}, trips_, true, "Trips");
  EXPECT_EQ(job.done_items, (std::vector<FileJobItem>{{camera_ / "IMG_0001.CR2", trips_ / "IMG_0001.CR2",
                                                       camera_ / "IMG_0001.xmp", std::nullopt}}));
  EXPECT_EQ(job.failures, (std::vector<FileJobFailure>{{"IMG_0001.xmp", kOnlyFiles}}));
  EXPECT_EQ(job.message, "1 file copied to Trips \u00b7 1 not copied");
}

TEST_F(FileJobs, EveryItemFailsWithItsSentenceWhenTheDestinationIsGone) {
  core::write_bytes(camera_ / "a.jpg", "a");
  core::write_bytes(camera_ / "b.jpg", "b");
  fs::create_directories(camera_ / "Album");
  FileJobView job = transfer({camera_ / "a.jpg", camera_ / "gone.jpg", camera_ / "Album"}, temp_ / "Removed", false);
  EXPECT_EQ(job.failures, (std::vector<FileJobFailure>{{"a.jpg", "The destination folder is no longer available."},
                                                       {"gone.jpg", "It is no longer there."},
                                                       {"Album", kOnlyFiles}}));
  EXPECT_EQ(job.message, "0 files moved \u00b7 3 not moved");
  FileJobView into_own = transfer({camera_ / "b.jpg"}, camera_ / "", false);
  EXPECT_EQ(into_own.failures, (std::vector<FileJobFailure>{{"b.jpg", "It is already in that folder."}}));
}

TEST_F(FileJobs, StoppingDuringALargeCopyLeavesNoPartialFile) {
  make_random_file(camera_ / "clip.mov", 128);
  core::write_bytes(camera_ / "after.jpg", "after");
  const std::string before = sha256_of(camera_ / "clip.mov");
  fs::create_directories(trips_);
  const std::uint64_t id = fileops_queue_copy(ops_, {camera_ / "clip.mov", camera_ / "after.jpg"}, trips_, "Trips");
  // Byte progress shows inside the file before the stop.
  std::uint64_t seen = 0;
  while (seen == 0) {
    std::optional<FileJobView> job = job_in(ops_, id);
    ASSERT_TRUE(job && !is_finished(job->state)) << "the copy ended before it could be stopped";
    seen = job->done_bytes;
    EXPECT_EQ(job->done_files, 0u);
  }
  EXPECT_LT(seen, job_in(ops_, id)->total_bytes);
  fileops_cancel(ops_, id);
  FileJobView job = finish(id);
  EXPECT_EQ(job.state, FileJobState::Stopped);
  EXPECT_TRUE(job.done_items.empty());
  EXPECT_TRUE(job.failures.empty());
  EXPECT_EQ(job.done_files, 0u);
  EXPECT_EQ(job.message, "Stopped: 0 files copied to Trips, the rest left where it was");
  EXPECT_TRUE(names_at(trips_).empty());
  EXPECT_EQ(sha256_of(camera_ / "clip.mov"), before);
}

TEST_F(FileJobs, ARenameTakesTheSidecarToTheNewStem) {
  core::write_bytes(camera_ / "IMG_0001.CR2", "raw");
  core::write_bytes(camera_ / "IMG_0001.XMP", "xmp");
  FileJobView job = finish(*fileops_queue_rename(ops_, camera_ / "IMG_0001.CR2", "Beach.CR2"));
  EXPECT_EQ(job.message, "Renamed");
  EXPECT_EQ(job.done_items, (std::vector<FileJobItem>{{camera_ / "IMG_0001.CR2", camera_ / "Beach.CR2",
                                                       camera_ / "IMG_0001.XMP", camera_ / "Beach.xmp"}}));
  EXPECT_EQ(names_at(camera_), (std::vector<std::string>{"Beach.CR2", "Beach.xmp"}));
  EXPECT_EQ(job.done_files, 1u);

  // A sidecar name that another file holds: the RAW file is renamed, the sidecar stays and says so.
  core::write_bytes(camera_ / "Sea.xmp", "another");
  FileJobView blocked = finish(*fileops_queue_rename(ops_, camera_ / "Beach.CR2", "Sea.CR2"));
  EXPECT_EQ(blocked.message, "Renamed");
  EXPECT_EQ(blocked.failures,
            (std::vector<FileJobFailure>{
                {"Beach.xmp", "There is already a file named \u201cSea.xmp\u201d in this folder. Choose another name."}}));
  EXPECT_EQ(core::read_bytes(camera_ / "Sea.xmp"), "another");
  EXPECT_TRUE(fs::exists(camera_ / "Beach.xmp"));

  // The file went away after the check: the job's message is the sentence.
  core::write_bytes(camera_ / "photo.jpg", "photo");
  gate_.hold();
  const std::uint64_t gone = *fileops_queue_rename(ops_, camera_ / "photo.jpg", "beach.jpg");
  ASSERT_TRUE(gate_.wait_for_worker());
  fs::remove(camera_ / "photo.jpg");
  gate_.release();
  FileJobView failed = finish(gone);
  EXPECT_EQ(failed.message, "It is no longer there.");
}

TEST_F(FileJobs, ATrashJobTakesSidecarsAlongAndCountsEveryItem) {
  core::ScopedEnv data("XDG_DATA_HOME", (temp_ / "data").native());
  core::write_bytes(camera_ / "IMG_0001.NEF", "raw");
  core::write_bytes(camera_ / "IMG_0001.xmp", "xmp");
  core::write_bytes(camera_ / "beach.jpg", "beach");
  FileJobView job = finish(fileops_queue_recycle(
      ops_, {camera_ / "IMG_0001.NEF", camera_ / "IMG_0001.xmp", camera_ / "beach.jpg", camera_ / "gone.jpg"}));
  const fs::path trash = temp_ / "data/Trash/files";
  EXPECT_EQ(job.done_items,
            (std::vector<FileJobItem>{{camera_ / "IMG_0001.NEF", trash / "IMG_0001.NEF", camera_ / "IMG_0001.xmp",
                                       trash / "IMG_0001.xmp"},
                                      {camera_ / "beach.jpg", trash / "beach.jpg", {}, {}}}));
  EXPECT_EQ(job.failures, (std::vector<FileJobFailure>{{"gone.jpg", "gone.jpg is no longer there."}}));
  EXPECT_EQ(job.message, "2 files moved to the Trash \u00b7 1 not moved");
  EXPECT_EQ(job.done_files, 4u);
  EXPECT_TRUE(names_at(camera_).empty());
}

}  // namespace
}  // namespace fotarium::app
