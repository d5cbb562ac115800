#include "app/fileops/file_ops.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/fileops/tests/file_job_fixtures.h"
#include "testing/file_fixtures.h"
#include "testing/temp_folder.h"

namespace fotarium::app {
namespace {

namespace fs = std::filesystem;

class FileJobQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    core::write_bytes(temp_ / "Source/a.jpg", "aaaa");
    core::write_bytes(temp_ / "Source/b.jpg", "bb");
    fs::create_directories(trips_);
  }
  // A failed check must not leave the worker held while the queue shuts down.
  void TearDown() override { gate_.release(); }
  std::vector<fs::path> sources() const { return {temp_ / "Source/a.jpg", temp_ / "Source/b.jpg"}; }

  core::TempFolder temp_;
  fs::path trips_ = temp_ / "Trips";
  WorkerGate gate_;
  QueueFixture queue_{gate_.repaint()};
  FileOps& ops_ = *queue_.ops;
};

TEST_F(FileJobQueue, IdsCountFromOneAcrossKindsAndTotalsAreMeasuredWhenAdded) {
  gate_.hold();
  const std::uint64_t copy = fileops_queue_copy(ops_, sources(), trips_, "Trips");
  ASSERT_TRUE(gate_.wait_for_worker());
  fs::create_directory(temp_ / "Source/Album");
  EXPECT_EQ(copy, 1u);
  EXPECT_EQ(fileops_queue_move(ops_, {temp_ / "Source/a.jpg", temp_ / "Source/Album", temp_ / "gone.jpg"}, trips_,
                               "Trips"),
            2u);
  EXPECT_EQ(fileops_queue_rename(ops_, temp_ / "Source/b.jpg", "c.jpg"), 3u);
  EXPECT_EQ(fileops_queue_recycle(ops_, sources()), 4u);

  std::vector<FileJobView> jobs = fileops_snapshot(ops_);
  ASSERT_EQ(jobs.size(), 4u);
  EXPECT_EQ(jobs[0].state, FileJobState::Running);
  EXPECT_EQ(jobs[0].detail, "Preparing files\u2026");
  EXPECT_EQ(jobs[0].message, "Copying 1 of 2 \u00b7 0 bytes of 6 bytes");
  for (std::size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(jobs[i].state, FileJobState::Waiting);
    EXPECT_EQ(jobs[i].message, "Waiting\u2026");
    EXPECT_EQ(jobs[i].detail, "");
  }
  EXPECT_EQ(jobs[1].title, "Moving files");
  EXPECT_EQ(jobs[1].total_files, 3u);
  EXPECT_EQ(jobs[1].total_bytes, 4u);
  EXPECT_EQ(jobs[1].destination, trips_);
  EXPECT_EQ(jobs[2].total_files, 1u);
  EXPECT_EQ(jobs[2].total_bytes, 2u);
  EXPECT_EQ(jobs[2].destination, temp_ / "Source");
  EXPECT_EQ(jobs[2].destination_label, "");
  EXPECT_EQ(jobs[3].destination, std::nullopt);
  EXPECT_EQ(jobs[3].title, "Moving to the Trash");
  EXPECT_TRUE(fileops_any_unfinished(ops_));

  for (std::uint64_t id : {2, 3, 4}) fileops_cancel(ops_, id);
  gate_.release();
  ASSERT_TRUE(finished_job(ops_, copy));
  EXPECT_FALSE(fileops_any_unfinished(ops_));
}

TEST_F(FileJobQueue, ARefusedRenameMakesNoJob) {
  EXPECT_EQ(fileops_queue_rename(ops_, temp_ / "Source/a.jpg", "b.jpg"),
            std::unexpected("There is already a file named \u201cb.jpg\u201d in this folder. Choose another name."));
  EXPECT_TRUE(fileops_snapshot(ops_).empty());
}

TEST_F(FileJobQueue, ACancelledWaitingJobNeverRuns) {
  gate_.hold();
  const std::uint64_t first = fileops_queue_copy(ops_, {temp_ / "Source/b.jpg"}, trips_, "Trips");
  ASSERT_TRUE(gate_.wait_for_worker());
  const std::uint64_t copy = fileops_queue_copy(ops_, sources(), trips_, "Trips");
  const std::uint64_t rename = *fileops_queue_rename(ops_, temp_ / "Source/a.jpg", "c.jpg");
  fileops_cancel(ops_, copy);
  fileops_cancel(ops_, rename);
  std::optional<FileJobView> cancelled_copy = job_in(ops_, copy);
  EXPECT_EQ(cancelled_copy->state, FileJobState::Stopped);
  EXPECT_EQ(cancelled_copy->message, "Stopped: 0 files copied to Trips, the rest left where it was");
  EXPECT_EQ(job_in(ops_, rename)->message, "Not renamed");
  // A finished job, and an id of no job, are left alone.
  fileops_cancel(ops_, copy);
  fileops_cancel(ops_, 99);
  gate_.release();

  ASSERT_TRUE(finished_job(ops_, first));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(core::names_in(trips_), (std::vector<std::string>{"b.jpg"}));
  EXPECT_TRUE(fs::exists(temp_ / "Source/a.jpg"));
  EXPECT_EQ(job_in(ops_, copy)->message, "Stopped: 0 files copied to Trips, the rest left where it was");
}

TEST_F(FileJobQueue, CancellingTheRunningJobStopsItBetweenItems) {
  gate_.hold();
  const std::uint64_t copy = fileops_queue_copy(ops_, sources(), trips_, "Trips");
  ASSERT_TRUE(gate_.wait_for_worker());
  fileops_cancel(ops_, copy);
  std::optional<FileJobView> stopping = job_in(ops_, copy);
  EXPECT_EQ(stopping->state, FileJobState::Running);
  EXPECT_EQ(stopping->detail, "Stopping\u2026");
  EXPECT_EQ(stopping->message, "Copying 1 of 2 \u00b7 0 bytes of 6 bytes");
  gate_.release();
  std::optional<FileJobView> stopped = finished_job(ops_, copy);
  ASSERT_TRUE(stopped);
  EXPECT_EQ(stopped->state, FileJobState::Stopped);
  EXPECT_EQ(stopped->message, "Stopped: 0 files copied to Trips, the rest left where it was");
  EXPECT_EQ(stopped->detail, "");
  EXPECT_TRUE(core::names_in(trips_).empty());
}

TEST_F(FileJobQueue, TheSnapshotCountsTheBytesOfTheFileBeingCopied) {
  gate_.hold();
  const std::uint64_t copy = fileops_queue_copy(ops_, sources(), trips_, "Trips");
  ASSERT_TRUE(gate_.wait_for_worker());
  ops_.current_file_bytes.store(3);
  std::optional<FileJobView> running = job_in(ops_, copy);
  EXPECT_EQ(running->done_bytes, 3u);
  EXPECT_FLOAT_EQ(running->progress, 0.5f);
  EXPECT_EQ(running->message, "Copying 1 of 2 \u00b7 3 bytes of 6 bytes");
  ops_.current_file_bytes.store(100);
  EXPECT_EQ(job_in(ops_, copy)->done_bytes, 6u);
  gate_.release();
  ASSERT_TRUE(finished_job(ops_, copy));
}

TEST_F(FileJobQueue, AFinishedJobIsReportedOnceAndThenRemoved) {
  const std::uint64_t copy = fileops_queue_copy(ops_, {temp_ / "Source/a.jpg", temp_ / "gone.jpg"}, trips_, "Trips");
  std::optional<FileJobView> done = finished_job(ops_, copy);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->state, FileJobState::Done);
  EXPECT_EQ(done->message, "1 file copied to Trips \u00b7 1 not copied");
  EXPECT_EQ(done->failures, (std::vector<FileJobFailure>{{"gone.jpg", "It is no longer there."}}));
  EXPECT_EQ(done->done_items, (std::vector<FileJobItem>{{temp_ / "Source/a.jpg", trips_ / "a.jpg", {}, {}}}));
  EXPECT_EQ(done->done_bytes, done->total_bytes);
  EXPECT_FLOAT_EQ(done->progress, 1.0f);
  EXPECT_EQ(done->done_files, 2u);
  EXPECT_GT(gate_.calls(), 3u);

  std::vector<FileJobView> taken = fileops_take_finished(ops_);
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_TRUE(taken[0].reported);
  EXPECT_TRUE(fileops_take_finished(ops_).empty());
  fileops_remove(ops_, copy);
  EXPECT_TRUE(fileops_snapshot(ops_).empty());
}

TEST_F(FileJobQueue, AnUnfinishedJobIsNeitherTakenNorRemoved) {
  gate_.hold();
  const std::uint64_t copy = fileops_queue_copy(ops_, sources(), trips_, "");
  ASSERT_TRUE(gate_.wait_for_worker());
  EXPECT_TRUE(fileops_take_finished(ops_).empty());
  fileops_remove(ops_, copy);
  EXPECT_EQ(fileops_snapshot(ops_).size(), 1u);
  gate_.release();
  ASSERT_TRUE(finished_job(ops_, copy));
  EXPECT_EQ(job_in(ops_, copy)->message, "2 files copied");
}

TEST(FileJobQueueShutdown, WaitingJobsEndStoppedAndTheRunningCopyLeavesNoTemporaryFile) {
  core::TempFolder temp;
  make_random_file(temp / "Source/clip.mov", 128);
  core::write_bytes(temp / "Source/a.jpg", "a");
  fs::create_directories(temp / "Trips");
  std::shared_ptr<FileOps> ops = fileops_start({});
  const std::uint64_t running = fileops_queue_copy(*ops, {temp / "Source/clip.mov"}, temp / "Trips", "Trips");
  const std::uint64_t waiting = fileops_queue_copy(*ops, {temp / "Source/a.jpg"}, temp / "Trips", "Trips");
  const std::uint64_t renaming = *fileops_queue_rename(*ops, temp / "Source/a.jpg", "b.jpg");
  // Shuts down once the copy has some bytes: it is then in the middle of the file.
  while (ops->current_file_bytes.load() == 0 && !is_finished(job_in(*ops, running)->state)) std::this_thread::yield();
  fileops_shutdown(*ops);

  EXPECT_FALSE(ops->worker.joinable());
  std::vector<FileJobView> jobs = fileops_snapshot(*ops);
  ASSERT_EQ(jobs.size(), 3u);
  for (const FileJobView& job : jobs) EXPECT_EQ(job.state, FileJobState::Stopped) << job.id;
  EXPECT_EQ(jobs[0].message, "Stopped: 0 files copied to Trips, the rest left where it was");
  EXPECT_EQ(jobs[1].id, waiting);
  EXPECT_EQ(jobs[2].id, renaming);
  EXPECT_TRUE(core::names_in(temp / "Trips").empty());
  EXPECT_TRUE(fs::exists(temp / "Source/a.jpg"));
}

}  // namespace
}  // namespace fotarium::app
