#include "platform/watch/watch_shared.h"

#include <algorithm>

#include "platform/watch/watch_keys.h"

namespace fotarium::platform::watch {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

void watch_note_change(WatchShared& shared, const fs::path& folder) {
  const WatchClock::time_point now = WatchClock::now();
  {
    std::lock_guard lock(shared.mutex);
    auto [entry, added] = shared.pending.try_emplace(folder, PendingChange{now, now});
    if (!added) entry->second.last = now;
  }
  shared.wake_up.notify_all();
}

bool watch_change_is_relevant(WatchShared& shared, const fs::path& folder, std::string_view relative,
                              std::string_view name) {
  if (is_ignored_name(name)) return false;
  const std::string key = watch_path_key(folder / relative);
  std::lock_guard lock(shared.mutex);
  if (!shared.muted.empty()) {
    auto muted = shared.muted.find(key);
    if (muted != shared.muted.end() && muted->second > WatchClock::now()) return false;
  }
  return std::none_of(shared.excluded.begin(), shared.excluded.end(),
                      [&](const std::string& excluded) { return is_excluded_key(key, excluded); });
}

bool watch_take_due(PendingChanges& pending, std::vector<fs::path>& changed, WatchClock::time_point now,
                    WatchClock::duration quiet) {
  bool any = false;
  for (auto it = pending.begin(); it != pending.end();) {
    const bool due = now - it->second.last >= quiet || now - it->second.first >= kWatchCap;
    if (!due) {
      ++it;
      continue;
    }
    if (std::find(changed.begin(), changed.end(), it->first) == changed.end()) changed.push_back(it->first);
    it = pending.erase(it);
    any = true;
  }
  return any;
}

milliseconds watch_timer_wait(const PendingChanges& pending, WatchClock::time_point now, WatchClock::duration quiet) {
  if (pending.empty()) return std::chrono::hours(1);
  WatchClock::duration nearest = WatchClock::duration::max();
  for (const auto& [folder, change] : pending) {
    const WatchClock::time_point deadline = std::min(change.last + quiet, change.first + kWatchCap);
    nearest = std::min(nearest, std::max(deadline - now, WatchClock::duration::zero()));
  }
  return std::max(std::chrono::ceil<milliseconds>(nearest), milliseconds(20));
}

void watch_timer(WatchShared& shared) {
  std::unique_lock lock(shared.mutex);
  while (!shared.stop) {
    const WatchClock::time_point now = WatchClock::now();
    if (watch_take_due(shared.pending, shared.changed, now, shared.quiet)) {
      lock.unlock();
      if (shared.waker) shared.waker();
      lock.lock();
      continue;
    }
    shared.wake_up.wait_for(lock, watch_timer_wait(shared.pending, now, shared.quiet));
  }
}

}  // namespace fotarium::platform::watch
