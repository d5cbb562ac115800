// What the folder watcher's threads share: the changed folders waiting to be taken, the
// excluded and muted paths, and the folders with changes not yet quiet; and the timer
// that reports a folder once it has been quiet for the quiet time, and never later than
// 5 s after its first change.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace fotarium::platform::watch {

using WatchClock = std::chrono::steady_clock;

// The latest a burst of changes waits for its report, counted from its first change.
inline constexpr std::chrono::seconds kWatchCap{5};

struct PendingChange {
  WatchClock::time_point first;
  WatchClock::time_point last;
};
// Folders as they were passed in; keys compare by components.
using PendingChanges = std::map<std::filesystem::path, PendingChange>;

struct WatchShared {
  WatchShared(WatchClock::duration quiet_time, std::function<void()> wake_callback)
      : quiet(quiet_time), waker(std::move(wake_callback)) {}

  const WatchClock::duration quiet;
  const std::function<void()> waker;  // called with the lock released

  std::mutex mutex;  // guards the fields below
  std::vector<std::filesystem::path> changed;
  std::vector<std::string> excluded;  // path keys
  PendingChanges pending;
  std::unordered_map<std::string, WatchClock::time_point> muted;  // path key → until
  bool stop = false;
  std::condition_variable wake_up;  // the timer waits on it
};

// Records a change of a watched folder and wakes the timer.
void watch_note_change(WatchShared& shared, const std::filesystem::path& folder);

// Whether a change of the entry at `relative` (its name being the last component) below
// the watched folder matters: not an ignored name, not muted now, not excluded.
bool watch_change_is_relevant(WatchShared& shared, const std::filesystem::path& folder, std::string_view relative,
                              std::string_view name);

// Moves every folder that is due at `now` from `pending` to `changed` (once); whether any was.
bool watch_take_due(PendingChanges& pending, std::vector<std::filesystem::path>& changed, WatchClock::time_point now,
                    WatchClock::duration quiet);

// How long the timer sleeps: until the nearest deadline, in whole milliseconds rounded up,
// at least 20 ms; an hour when nothing is pending.
std::chrono::milliseconds watch_timer_wait(const PendingChanges& pending, WatchClock::time_point now,
                                           WatchClock::duration quiet);

// The timer thread's body; returns when `stop` is set.
void watch_timer(WatchShared& shared);

}  // namespace fotarium::platform::watch
