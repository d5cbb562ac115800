#include "platform/watch/folder_watcher.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/watch/xmp_sidecar_candidates.h"
#include "testing/file_fixtures.h"
#include "testing/temp_folder.h"

namespace fotarium::platform::watch {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kQuiet = 300ms;

struct Report {
  fs::path folder;
  Clock::duration after;  // since the watcher's clock was started
  friend bool operator==(const Report&, const Report&) = default;
};

void touch(const fs::path& path) {
  int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
  if (fd >= 0) ::close(fd);
}

// The names of this process's threads that belong to the watcher.
int watcher_threads() {
  int count = 0;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.starts_with("folder-watch")) ++count;
  }
  return count;
}

class FolderWatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(a_);
    fs::create_directories(b_);
    watcher_ = watcher_new(kQuiet, [this] { ++wakes_; });
  }

  // Takes the reports as the window's frames would, every 20 ms, for `span`.
  std::vector<Report> reports_during(Clock::duration span) {
    std::vector<Report> reports;
    const Clock::time_point end = Clock::now() + span;
    while (Clock::now() < end) {
      for (fs::path& folder : watcher_take_changed(*watcher_)) reports.push_back({std::move(folder), Clock::now() - start_});
      std::this_thread::sleep_for(20ms);
    }
    return reports;
  }
  // Takes reports until `count` have come or `limit` has passed.
  std::vector<Report> reports_until(std::size_t count, Clock::duration limit) {
    std::vector<Report> reports;
    const Clock::time_point end = Clock::now() + limit;
    while (reports.size() < count && Clock::now() < end) {
      for (fs::path& folder : watcher_take_changed(*watcher_)) reports.push_back({std::move(folder), Clock::now() - start_});
      std::this_thread::sleep_for(20ms);
    }
    return reports;
  }
  std::vector<fs::path> folders_reported_during(Clock::duration span) {
    std::vector<fs::path> folders;
    for (Report& report : reports_during(span)) folders.push_back(std::move(report.folder));
    return folders;
  }
  // Waits until a change in the folder is seen (its watch is in place), then lets the
  // report pass.
  void until_watching(const fs::path& folder) {
    const Clock::time_point give_up = Clock::now() + 20s;
    for (int n = 0; Clock::now() < give_up; ++n) {
      touch(folder / ("probe-" + std::to_string(n)));
      fs::remove(folder / ("probe-" + std::to_string(n)));
      std::vector<fs::path> seen = folders_reported_during(kQuiet + 200ms);
      if (!seen.empty()) {
        reports_during(kQuiet + 200ms);
        return;
      }
    }
    FAIL() << "the watch of " << folder << " never started";
  }
  void start_clock() { start_ = Clock::now(); }

  core::TempFolder temp_;
  fs::path a_ = temp_ / "A";
  fs::path b_ = temp_ / "B";
  std::atomic<int> wakes_{0};
  std::unique_ptr<FolderWatcher> watcher_;
  Clock::time_point start_ = Clock::now();
};

TEST_F(FolderWatcherTest, EachKindOfChangeIsReportedOnceAsTheFolderPassedIn) {
  const fs::path given = a_ / "";
  const std::vector<fs::path> folders = {given};
  watcher_set_folders(*watcher_, folders, {});
  until_watching(a_);
  core::write_bytes(a_ / "Trip/old.jpg", "old");
  reports_during(kQuiet + 300ms);
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"a new file", [&] { core::write_bytes(a_ / "beach.jpg", "beach"); }},
      {"a file written to", [&] { std::ofstream(a_ / "beach.jpg", std::ios::app) << "more"; }},
      {"a renamed file", [&] { fs::rename(a_ / "beach.jpg", a_ / "sea.jpg"); }},
      {"a removed file", [&] { fs::remove(a_ / "sea.jpg"); }},
      {"a file in a subfolder", [&] { core::write_bytes(a_ / "Trip/new.jpg", "new"); }},
      {"a new folder with a file", [&] { core::write_bytes(a_ / "Trip/Day 2/x.jpg", "x"); }},
      {"a file moved in from outside", [&] {
         core::write_bytes(temp_ / "outside.jpg", "out");
         fs::rename(temp_ / "outside.jpg", a_ / "Trip/Day 2/outside.jpg");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int wakes = wakes_;
    start_clock();
    c.change();
    std::vector<Report> reports = reports_until(1, kWatchCap + 1s);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports_during(kQuiet + 200ms).empty());
    EXPECT_EQ(reports[0].folder.native(), given.native());
    EXPECT_GE(reports[0].after, kQuiet);
    EXPECT_LT(reports[0].after, kWatchCap);
    EXPECT_GT(wakes_, wakes);
  }
}

TEST_F(FolderWatcherTest, ABurstOfAThousandFilesInNestedFoldersGivesOneReportPerFolder) {
  // Folders made before the watch starts are watched by its first walk.
  fs::create_directories(a_ / "2024/06/Day 1");
  fs::create_directories(b_ / "Raw/Deep/Deeper");
  const std::vector<fs::path> folders = {a_, b_};
  watcher_set_folders(*watcher_, folders, {});
  until_watching(a_);
  until_watching(b_);

  start_clock();
  for (int i = 0; i < 500; ++i) {
    core::write_bytes(a_ / "2024/06/Day 1" / ("IMG_" + std::to_string(i) + ".jpg"), "x");
    core::write_bytes(b_ / "Raw/Deep/Deeper" / ("IMG_" + std::to_string(i) + ".cr2"), "x");
  }
  const Clock::duration burst = Clock::now() - start_;
  std::vector<Report> reports = reports_until(2, kWatchCap + 1500ms);
  ASSERT_EQ(reports.size(), 2u) << "the burst took " << std::chrono::duration<double>(burst).count() << " s";
  EXPECT_TRUE(reports_during(kQuiet + 500ms).empty());
  std::vector<fs::path> reported = {reports[0].folder, reports[1].folder};
  std::sort(reported.begin(), reported.end());
  EXPECT_EQ(reported, folders);
  for (const Report& report : reports) {
    EXPECT_LE(report.after, std::max<Clock::duration>(burst + kQuiet, kWatchCap) + 500ms);
  }
}

TEST_F(FolderWatcherTest, IgnoredExcludedAndMutedChangesAreNotReported) {
  fs::create_directories(a_ / "Excluded/Inner");
  fs::create_directories(a_ / "Excluded2");
  fs::create_directories(a_ / "Trip");
  const std::vector<fs::path> folders = {a_};
  const std::vector<std::string> excluded = {(a_ / "Excluded/").native()};
  watcher_set_folders(*watcher_, folders, excluded);
  until_watching(a_);
  std::vector<fs::path> muted = {a_ / "Trip/IMG_1.xmp"};
  watcher_mute_paths(*watcher_, muted, 2s);

  for (const char* name : {".fotarium-copy-1", "Trip/.fotarium-probe-2", "desktop.ini", "Trip/Thumbs.DB",
                           "Excluded/a.jpg", "Excluded/Inner/b.jpg", "Trip/IMG_1.xmp"}) {
    core::write_bytes(a_ / name, "x");
  }
  EXPECT_TRUE(folders_reported_during(kQuiet + 500ms).empty());

  for (const char* name : {".FOTARIUM-copy-1", "Trip/thumbs.db.bak", "Excluded2/c.jpg"}) {
    SCOPED_TRACE(name);
    core::write_bytes(a_ / name, "x");
    EXPECT_EQ(folders_reported_during(kQuiet + 500ms), folders);
  }
  // Once the mute has run out, the same path is reported again.
  std::this_thread::sleep_for(1s);
  core::write_bytes(a_ / "Trip/IMG_1.xmp", "y");
  EXPECT_EQ(folders_reported_during(kQuiet + 500ms), folders);
}

TEST_F(FolderWatcherTest, ALostBurstReportsTheWholeFolder) {
  fs::create_directories(a_ / "Excluded");
  const std::vector<fs::path> folders = {a_};
  const std::vector<std::string> excluded = {(a_ / "Excluded").native()};
  watcher_set_folders(*watcher_, folders, excluded);
  until_watching(a_);
  {
    // The watch thread waits on the shared lock at the first change it judges, while the
    // kernel's queue (16,384 events; two for each new file) runs over with changes that
    // alone would not count.
    std::lock_guard hold(watcher_->shared->mutex);
    for (int i = 0; i < 12000; ++i) touch(a_ / "Excluded" / std::to_string(i));
  }
  // The report comes once the queue's 16,384 events before the overflow are judged.
  std::vector<Report> reports = reports_until(1, 30s);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].folder, a_);
}

TEST_F(FolderWatcherTest, AFolderIsWatchedOnceAndOnlyWhileListed) {
  const std::vector<fs::path> twice = {a_, a_ / "", b_};
  watcher_set_folders(*watcher_, twice, {});
  ASSERT_EQ(watcher_->entries.size(), 2u);
  const std::thread::id a_thread = watcher_->entries[0]->thread.get_id();
  watcher_set_folders(*watcher_, twice, {});
  ASSERT_EQ(watcher_->entries.size(), 2u);
  EXPECT_EQ(watcher_->entries[0]->thread.get_id(), a_thread);
  until_watching(a_);
  until_watching(b_);

  const std::vector<fs::path> only_b = {b_ / ""};
  watcher_set_folders(*watcher_, only_b, {});
  ASSERT_EQ(watcher_->entries.size(), 1u);
  EXPECT_EQ(watcher_->entries[0]->folder, b_);
  EXPECT_EQ(watcher_threads(), 2);  // b's watch and the timer
  core::write_bytes(a_ / "after.jpg", "x");
  EXPECT_TRUE(folders_reported_during(kQuiet + 500ms).empty());
}

TEST_F(FolderWatcherTest, ARemovedFolderIsReportedOnceAndNoLongerWatched) {
  core::write_bytes(a_ / "Trip/a.jpg", "a");
  const std::vector<fs::path> folders = {a_};
  watcher_set_folders(*watcher_, folders, {});
  until_watching(a_);
  fs::remove_all(a_);
  EXPECT_EQ(folders_reported_during(kQuiet + 1s), folders);
  core::write_bytes(a_ / "again.jpg", "x");
  EXPECT_TRUE(folders_reported_during(kQuiet + 500ms).empty());
  // Taken off the list and given again, it is watched anew.
  watcher_set_folders(*watcher_, {}, {});
  watcher_set_folders(*watcher_, folders, {});
  until_watching(a_);
}

TEST_F(FolderWatcherTest, NoThreadRemainsAfterTheWatcherIsDropped) {
  const std::vector<fs::path> folders = {a_, b_};
  watcher_set_folders(*watcher_, folders, {});
  until_watching(b_);
  EXPECT_EQ(watcher_threads(), 3);
  watcher_.reset();
  EXPECT_EQ(watcher_threads(), 0);
}

TEST(XmpSidecarCandidates, TheNamedCandidateThenTheSidecarFound) {
  core::TempFolder temp;
  core::write_bytes(temp / "IMG_1.CR2", "raw");
  core::write_bytes(temp / "IMG_1.CR2.xmp", "xmp");
  core::write_bytes(temp / "IMG_2.NEF", "raw");
  core::write_bytes(temp / "IMG_2.xmp", "xmp");
  const std::vector<fs::path> files = {temp / "IMG_1.CR2", temp / "IMG_2.NEF", temp / "README", temp / ".hidden",
                                       temp / "name."};
  EXPECT_EQ(xmp_sidecar_candidates(files),
            (std::vector<fs::path>{temp / "IMG_1.xmp", temp / "IMG_1.CR2.xmp", temp / "IMG_2.xmp", temp / "IMG_2.xmp",
                                   temp / "README.xmp", temp / ".hidden.xmp", temp / "name.xmp"}));
}

}  // namespace
}  // namespace fotarium::platform::watch
