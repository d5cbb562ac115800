#include "app/fileops/file_job.h"

#include <gtest/gtest.h>

#include <string>

namespace fotarium::app {
namespace {

FileJobView job_of(FileJobKind kind, FileJobState state, std::uint64_t done_files, std::uint64_t total_files,
                   std::uint64_t done_bytes = 0, std::uint64_t total_bytes = 0) {
  FileJobView job;
  job.kind = kind;
  job.state = state;
  job.done_files = done_files;
  job.total_files = total_files;
  job.done_bytes = done_bytes;
  job.total_bytes = total_bytes;
  return job;
}

TEST(FileJobTitle, EachKindHasItsTitle) {
  EXPECT_EQ(file_job_title(FileJobKind::Copy), "Copying files");
  EXPECT_EQ(file_job_title(FileJobKind::Move), "Moving files");
  EXPECT_EQ(file_job_title(FileJobKind::Rename), "Renaming");
  EXPECT_EQ(file_job_title(FileJobKind::Recycle), "Moving to the Trash");
}

TEST(FileJobProgress, BytesForTransfersWithBytesElseFiles) {
  struct Case {
    FileJobView job;
    float progress;
  };
  const Case cases[] = {
      {job_of(FileJobKind::Copy, FileJobState::Running, 1, 4, 500, 1000), 0.5f},
      {job_of(FileJobKind::Move, FileJobState::Running, 3, 4, 250, 1000), 0.25f},
      {job_of(FileJobKind::Copy, FileJobState::Running, 1, 2, 0, 0), 0.5f},
      {job_of(FileJobKind::Recycle, FileJobState::Running, 1, 4, 900, 1000), 0.25f},
      {job_of(FileJobKind::Rename, FileJobState::Running, 0, 1, 0, 1000), 0.0f},
      {job_of(FileJobKind::Copy, FileJobState::Running, 0, 0, 0, 0), 1.0f},
      {job_of(FileJobKind::Copy, FileJobState::Running, 5, 4, 2000, 1000), 1.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(file_job_progress(c.job), c.progress);
}

TEST(FileJobLiveText, CountsNeverPassTheTotal) {
  struct Case {
    FileJobView job;
    std::string text;
  };
  const Case cases[] = {
      {job_of(FileJobKind::Copy, FileJobState::Running, 0, 2, 0, 0), "Copying 1 of 2"},
      {job_of(FileJobKind::Copy, FileJobState::Running, 1, 5, 1'200'000, 3'400'000), "Copying 2 of 5 \u00b7 1.2 MB of 3.4 MB"},
      {job_of(FileJobKind::Move, FileJobState::Running, 3, 3, 10, 10), "Moving 3 of 3 \u00b7 10 bytes of 10 bytes"},
      {job_of(FileJobKind::Move, FileJobState::Running, 0, 0, 0, 0), "Moving 1 of 0"},
      {job_of(FileJobKind::Copy, FileJobState::Running, 1233, 12345, 0, 0), "Copying 1,234 of 12,345"},
      {job_of(FileJobKind::Rename, FileJobState::Running, 0, 1), "Renaming\u2026"},
      {job_of(FileJobKind::Recycle, FileJobState::Running, 1, 2), "Moving 2 of 2 to the Trash"},
  };
  for (const Case& c : cases) EXPECT_EQ(file_job_live_text(c.job), c.text);
}

TEST(FileJobSummary, EachKindAndEndHasItsLine) {
  auto with = [](FileJobView job, int done, int failed, std::string label = "") {
    job.done_items.resize(done);
    for (int i = 0; i < failed; ++i) job.failures.push_back({"f" + std::to_string(i), "Reason " + std::to_string(i)});
    job.destination_label = std::move(label);
    return job;
  };
  const FileJobView copy_done = job_of(FileJobKind::Copy, FileJobState::Done, 0, 0);
  const FileJobView move_done = job_of(FileJobKind::Move, FileJobState::Done, 0, 0);
  const FileJobView copy_stopped = job_of(FileJobKind::Copy, FileJobState::Stopped, 0, 0);
  const FileJobView move_stopped = job_of(FileJobKind::Move, FileJobState::Stopped, 0, 0);
  const FileJobView recycle_done = job_of(FileJobKind::Recycle, FileJobState::Done, 0, 0);
  const FileJobView recycle_stopped = job_of(FileJobKind::Recycle, FileJobState::Stopped, 0, 0);
  const FileJobView rename_done = job_of(FileJobKind::Rename, FileJobState::Done, 0, 0);
  struct Case {
    FileJobView job;
    std::string summary;
  };
  const Case cases[] = {
      {with(copy_done, 1, 1, "Trips"), "1 file copied to Trips \u00b7 1 not copied"},
      {with(copy_done, 3, 0), "3 files copied"},
      {with(move_done, 0, 1234, "Trips"), "0 files moved to Trips \u00b7 1,234 not moved"},
      {with(copy_stopped, 0, 0, "Trips"), "Stopped: 0 files copied to Trips, the rest left where it was"},
      {with(move_stopped, 1, 2), "Stopped: 1 file moved, the rest left where it was"},
      {with(recycle_done, 2, 0), "2 files moved to the Trash"},
      {with(recycle_done, 1, 1), "1 file moved to the Trash \u00b7 1 not moved"},
      {with(recycle_stopped, 1, 0), "Stopped: 1 file moved to the Trash, the rest left where it was"},
      {with(rename_done, 1, 0), "Renamed"},
      {with(rename_done, 1, 1), "Renamed"},
      {with(rename_done, 0, 0), "Not renamed"},
      {with(rename_done, 0, 2), "Reason 0"},
  };
  for (const Case& c : cases) EXPECT_EQ(file_job_summary(c.job), c.summary);
}

}  // namespace
}  // namespace fotarium::app
