// The file job queue: every copy, move, rename and Trash operation on the user's files is
// added here and runs, one job after another in the order added, on the worker thread
// "file-jobs". The window reads the jobs every frame through a snapshot; a waiting job
// can be cancelled and the running one asked to stop.
//
// A finished job stays in the list until the state's poll has reported it: the poll takes
// it once (`fileops_take_finished` marks it reported) and then removes it
// (`fileops_remove`).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/fileops/file_job.h"

namespace fotarium::app {

// One per application state, shared with the worker thread.
struct FileOps {
  std::function<void()> repaint;  // asks the window for a frame; called with the mutex released

  std::mutex mutex;  // guards the four fields below
  std::deque<std::pair<std::uint64_t, FileJobRequest>> pending;
  std::vector<FileJob> jobs;
  std::uint64_t next_id = 0;
  bool shutting_down = false;

  // Bytes copied so far of the file being copied; written by the copy without the mutex.
  std::atomic<std::uint64_t> current_file_bytes{0};
  std::condition_variable wake;  // the worker waits on it when nothing is pending
  std::jthread worker;
};

// Makes the queue and starts "file-jobs". `repaint` may be empty.
std::shared_ptr<FileOps> fileops_start(std::function<void()> repaint);

// Adds a job and returns its id (the first is 1). The totals are measured now: the sizes
// of the sources that are regular files (links and folders count 0).
std::uint64_t fileops_queue_copy(FileOps& ops, std::vector<std::filesystem::path> sources,
                                 std::filesystem::path destination, std::string destination_label);
std::uint64_t fileops_queue_move(FileOps& ops, std::vector<std::filesystem::path> sources,
                                 std::filesystem::path destination, std::string destination_label);
// The rename check runs first: its refusal is returned and no job is made.
std::expected<std::uint64_t, std::string> fileops_queue_rename(FileOps& ops, std::filesystem::path path,
                                                               std::string new_name);
std::uint64_t fileops_queue_recycle(FileOps& ops, std::vector<std::filesystem::path> paths);

// A waiting job never runs and ends Stopped with its summary; the running job is asked to
// stop ("Stopping…"); anything else is left as it is.
void fileops_cancel(FileOps& ops, std::uint64_t id);

// Every job in list order; a running job's bytes include the file being copied, and its
// message is the live line.
std::vector<FileJobView> fileops_snapshot(FileOps& ops);

// Whether a job is waiting or running.
bool fileops_any_unfinished(FileOps& ops);

// The finished jobs not yet reported, each marked reported now, in list order.
std::vector<FileJobView> fileops_take_finished(FileOps& ops);
// Removes the job with this id if it is finished.
void fileops_remove(FileOps& ops, std::uint64_t id);

// Cancels the waiting jobs, stops the running one after its current file (a copy in
// progress is abandoned and its temporary file removed) and waits for the worker to end.
void fileops_shutdown(FileOps& ops);

// What a job runner may do to its own job's record.
class JobRecord {
 public:
  JobRecord(FileOps& ops, std::uint64_t id, std::shared_ptr<std::atomic<bool>> stop)
      : ops_(ops), id_(id), stop_(std::move(stop)) {}

  const std::atomic<bool>& stop_flag() const { return *stop_; }
  bool stopped() const { return stop_->load(); }
  std::atomic<std::uint64_t>& current_file_bytes() { return ops_.current_file_bytes; }

  // The item being worked on, shown as the detail line (unless the job is stopping).
  void set_detail(const std::string& name);
  // One item handled: done, failed, or handled with neither (a sidecar that went with
  // its RAW file). Each counts as one file and its size. An item that ended because of
  // the stop is not recorded at all.
  void record_done(FileJobItem item, std::uint64_t size);
  void record_failure(FileJobFailure failure, std::uint64_t size);
  void record_handled(std::uint64_t size);
  // A failure line that is no item of the request (a sidecar that could not follow).
  void add_failure(FileJobFailure failure);
  void set_done_files(std::uint64_t count);

 private:
  template <typename Change>
  void change(Change&& change);

  FileOps& ops_;
  std::uint64_t id_;
  std::shared_ptr<std::atomic<bool>> stop_;
};

// The size a job counts for a path: a regular file's size, else 0.
std::uint64_t file_size_for_job(const std::filesystem::path& path);

}  // namespace fotarium::app
