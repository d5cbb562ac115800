#include "app/state/locked_folder_progress.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace fotarium::app {
namespace {

TEST(LockedFolderProgress, SetsTheFractionAndCountsOfTheSealing) {
  ActivityBoard board;
  ActivityHandle job = activity_start(board, "Locking Folder", "", true);
  struct Case {
    std::uint64_t done, total;
    float progress;
    std::string message;
  } cases[] = {
      {0, 0, 0.0f, "0 of 0 files"},
      {3, 0, 1.0f, "3 of 0 files"},
      {1, 4, 0.25f, "1 of 4 files"},
      {12345, 12345, 1.0f, "12345 of 12345 files"},
  };
  for (const Case& c : cases) {
    // The sealing runs on the job's worker thread.
    std::thread([&] { locked_folder_progress(job, c.done, c.total); }).join();
    ActivitySnapshot shown = activity_snapshot(job);
    EXPECT_EQ(shown.progress, c.progress) << c.message;
    EXPECT_EQ(shown.message, c.message);
  }
}

}  // namespace
}  // namespace fotarium::app
