// Running file jobs in a test: a repaint callback that can hold the worker thread still
// (the worker calls it after every change of its job, with the queue's mutex released),
// and waiting for a job to reach a state.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/fileops/file_ops.h"
#include "platform/shell/tests/copied_files.h"
#include "testing/run_command.h"

namespace fotarium::app {

// Called as the queue's repaint: counts the calls, and while held, keeps the worker thread
// (any thread but the test's own) waiting inside the call.
class WorkerGate {
 public:
  std::function<void()> repaint() {
    return [this] {
      std::unique_lock lock(mutex_);
      ++calls_;
      if (std::this_thread::get_id() == test_thread_) return;
      worker_waiting_ = held_;
      changed_.notify_all();
      changed_.wait(lock, [this] { return !held_; });
      worker_waiting_ = false;
    };
  }
  void hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
  }
  void release() {
    std::lock_guard lock(mutex_);
    held_ = false;
    changed_.notify_all();
  }
  // Waits until the worker is held inside the callback.
  bool wait_for_worker() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [this] { return worker_waiting_; });
  }
  std::uint64_t calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  bool worker_waiting_ = false;
  std::uint64_t calls_ = 0;
  const std::thread::id test_thread_ = std::this_thread::get_id();
};

inline std::optional<FileJobView> job_in(FileOps& ops, std::uint64_t id) {
  for (FileJobView& job : fileops_snapshot(ops)) {
    if (job.id == id) return std::move(job);
  }
  return std::nullopt;
}

// The job once it is finished (polled as the window would); none after a minute.
inline std::optional<FileJobView> finished_job(FileOps& ops, std::uint64_t id) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < give_up) {
    std::optional<FileJobView> job = job_in(ops, id);
    if (!job || is_finished(job->state)) return job;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return std::nullopt;
}

using platform::shell::make_random_file;
using platform::shell::same_bytes;
using platform::shell::sha256_of;

// Shuts the queue down when the test ends, whatever happened.
struct QueueFixture {
  explicit QueueFixture(std::function<void()> repaint = {}) : ops(fileops_start(std::move(repaint))) {}
  ~QueueFixture() { fileops_shutdown(*ops); }
  QueueFixture(const QueueFixture&) = delete;
  QueueFixture& operator=(const QueueFixture&) = delete;
  std::shared_ptr<FileOps> ops;
};

}  // namespace fotarium::app
