#include "app/filedates/dates_jobs.h"

#include <exception>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/named_thread.h"
#include "platform/shell/system_error_text.h"

namespace fotarium::app {

struct DatesJobs::Slot {
  std::mutex mutex;
  std::optional<DatesResult> result;
};

bool start_detached_thread(std::function<void()> body) {
  try {
    // Let go: the jobs list is the process's, and the program's end must not wait for a
    // job still dating a long list of files.
    platform::start_named_thread({}, std::move(body)).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

void DatesJobs::start(std::vector<DateItem> items, std::function<void()> repaint) {
  if (items.empty()) return;
  auto slot = std::make_shared<Slot>();
  bool started = start_thread_([slot, items = std::move(items), repaint = std::move(repaint)] {
    DatesResult result;
    try {
      result = set_dates_from_capture(items);
    } catch (const std::exception& failure) {
      // A slot left empty would keep the poll waiting for ever; the files not reached
      // keep their dates.
      result.errors.push_back(platform::shell::exception_display(failure));
    }
    {
      std::lock_guard lock(slot->mutex);
      slot->result = std::move(result);
    }
    if (repaint) repaint();
  });
  // A slot that no thread will fill would keep the poll waiting for ever.
  if (!started) return;
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(slot));
}

std::vector<DatesResult> DatesJobs::take_finished() {
  std::vector<DatesResult> finished;
  std::lock_guard lock(mutex_);
  std::erase_if(pending_, [&finished](const std::shared_ptr<Slot>& slot) {
    std::lock_guard slot_lock(slot->mutex);
    if (!slot->result) return false;
    finished.push_back(std::move(*slot->result));
    return true;
  });
  return finished;
}

std::size_t DatesJobs::pending() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

DatesJobs& dates_jobs() {
  static DatesJobs jobs;
  return jobs;
}

void start_set_dates_job(std::vector<DateItem> items, std::function<void()> repaint) {
  dates_jobs().start(std::move(items), std::move(repaint));
}

std::vector<DatesResult> take_finished_date_results() { return dates_jobs().take_finished(); }

}  // namespace fotarium::app
