#include "platform/watch/watch_shared.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "platform/watch/watch_keys.h"

namespace fotarium::platform::watch {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const WatchClock::time_point t0 = WatchClock::time_point() + 1h;
const WatchClock::duration quiet = 800ms;

// The timer's decisions over a stream of changes of one folder at the given times,
// played without waiting: the instants at which the folder is reported.
std::vector<WatchClock::duration> reports_for(const std::vector<WatchClock::duration>& changes) {
  std::vector<WatchClock::duration> reports;
  PendingChanges pending;
  std::vector<fs::path> changed;
  WatchClock::time_point now = t0;
  std::size_t next = 0;
  const WatchClock::time_point end = t0 + (changes.empty() ? 0s : changes.back()) + 10s;
  while (now < end) {
    // The timer looks first when a change and a deadline fall on one instant.
    if (watch_take_due(pending, changed, now, quiet)) {
      reports.push_back(now - t0);
      changed.clear();
      continue;
    }
    WatchClock::time_point wake = now + watch_timer_wait(pending, now, quiet);
    if (next < changes.size() && t0 + changes[next] < wake) {
      now = t0 + changes[next++];
      auto [entry, added] = pending.try_emplace("/photos", PendingChange{now, now});
      if (!added) entry->second.last = now;
    } else {
      now = wake;
    }
  }
  return reports;
}

TEST(WatchTimer, AChangeIsReportedOnceQuietAndAStreamEveryFiveSeconds) {
  EXPECT_EQ(reports_for({0ms}), (std::vector<WatchClock::duration>{800ms}));
  EXPECT_EQ(reports_for({0ms, 300ms, 700ms}), (std::vector<WatchClock::duration>{1500ms}));
  std::vector<WatchClock::duration> every_half_second;
  for (int i = 0; i < 20; ++i) every_half_second.push_back(i * 500ms);
  EXPECT_EQ(reports_for(every_half_second), (std::vector<WatchClock::duration>{5s, 10s}));
}

TEST(WatchTimer, SleepsToTheNearestDeadlineInWholeMillisecondsAndAnHourWhenIdle) {
  PendingChanges pending;
  EXPECT_EQ(watch_timer_wait(pending, t0, quiet), 3600s);
  pending["/a"] = {t0 - 300500us, t0 - 300500us};
  EXPECT_EQ(watch_timer_wait(pending, t0, quiet), 500ms);
  pending["/b"] = {t0 - 4900ms, t0 - 100ms};  // its cap comes first
  EXPECT_EQ(watch_timer_wait(pending, t0, quiet), 100ms);
  pending["/c"] = {t0 - 2s, t0 - 795ms};
  EXPECT_EQ(watch_timer_wait(pending, t0, quiet), 20ms);
  pending["/d"] = {t0 - 9s, t0 - 9s};
  EXPECT_EQ(watch_timer_wait(pending, t0, quiet), 20ms);
}

TEST(WatchTimer, ADueFolderIsListedOnceUntilTaken) {
  PendingChanges pending = {{"/a", {t0, t0}}, {"/b", {t0, t0 + 500ms}}};
  std::vector<fs::path> changed = {"/a"};
  EXPECT_TRUE(watch_take_due(pending, changed, t0 + 900ms, quiet));
  EXPECT_EQ(changed, (std::vector<fs::path>{"/a"}));
  EXPECT_EQ(pending.size(), 1u);
  EXPECT_FALSE(watch_take_due(pending, changed, t0 + 1200ms, quiet));
  EXPECT_TRUE(watch_take_due(pending, changed, t0 + 1300ms, quiet));
  EXPECT_EQ(changed, (std::vector<fs::path>{"/a", "/b"}));
}

TEST(WatchKeys, NamesAndKeys) {
  for (const char* name : {".fotarium-copy-12ab", ".fotarium-probe-1", "desktop.ini", "Desktop.INI", "THUMBS.DB",
                           "thumbs.db"}) {
    EXPECT_TRUE(is_ignored_name(name)) << name;
  }
  for (const char* name : {".FOTARIUM-copy-1", "thumbs.db.bak", "my desktop.ini", "fotarium-copy", ".directory"}) {
    EXPECT_FALSE(is_ignored_name(name)) << name;
  }
  EXPECT_EQ(watch_path_key("/photos/"), "/photos");
  EXPECT_EQ(watch_path_key("/photos//"), "/photos");
  EXPECT_EQ(watch_path_key("/"), "/");
  EXPECT_NE(watch_path_key("/Photos"), watch_path_key("/photos"));
  EXPECT_TRUE(is_excluded_key("/p/Raw", "/p/Raw"));
  EXPECT_TRUE(is_excluded_key("/p/Raw/a.cr2", "/p/Raw/"));
  EXPECT_FALSE(is_excluded_key("/p/Raw2/a.cr2", "/p/Raw"));
  EXPECT_FALSE(is_excluded_key("/p/raw/a.cr2", "/p/Raw"));
}

}  // namespace
}  // namespace fotarium::platform::watch
