// The running "Set Dates to Capture Time" jobs: each runs on a thread of its own and
// leaves its result in a slot that the state's per-frame poll takes, in the order the
// jobs were started, and applies on the window's thread.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "app/filedates/file_dates.h"

namespace fotarium::app {

// Starts `body` on a new unnamed thread that nobody joins; false when the system would
// not start one.
bool start_detached_thread(std::function<void()> body);

class DatesJobs {
 public:
  using ThreadStarter = std::function<bool(std::function<void()>)>;
  explicit DatesJobs(ThreadStarter start_thread = start_detached_thread) : start_thread_(std::move(start_thread)) {}

  // Dates the items on a new thread, which asks for a frame when its result is in. No
  // items: nothing at all. A job whose thread did not start is not waited for.
  void start(std::vector<DateItem> items, std::function<void()> repaint);
  // The results of the jobs that finished since the last call, in the order of their
  // starts; their jobs leave the list.
  std::vector<DatesResult> take_finished();
  // Jobs started and not yet taken.
  std::size_t pending() const;

  struct Slot;

 private:
  ThreadStarter start_thread_;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Slot>> pending_;
};

// The program's jobs, and the two calls the menu commands and the state poll make.
DatesJobs& dates_jobs();
void start_set_dates_job(std::vector<DateItem> items, std::function<void()> repaint);
std::vector<DatesResult> take_finished_date_results();

}  // namespace fotarium::app
