#include "app/fileops/file_ops.h"

#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <system_error>

#include "app/fileops/job_runners.h"
#include "platform/failure_code.h"
#include "platform/named_thread.h"
#include "platform/shell/rename.h"
#include "platform/shell/system_error_text.h"

namespace fotarium::app {

namespace fs = std::filesystem;

namespace {

FileJob* find_job(FileOps& ops, std::uint64_t id) {
  auto found = std::find_if(ops.jobs.begin(), ops.jobs.end(), [id](const FileJob& job) { return job.id == id; });
  return found == ops.jobs.end() ? nullptr : &*found;
}

void call_repaint(FileOps& ops) {
  if (ops.repaint) ops.repaint();
}

std::uint64_t sum_of_sizes(const std::vector<fs::path>& paths) {
  std::uint64_t total = 0;
  for (const fs::path& path : paths) total += file_size_for_job(path);
  return total;
}

std::uint64_t add_job(FileOps& ops, FileJobKind kind, FileJobRequest request, std::string label,
                      std::optional<fs::path> destination, std::uint64_t total_files, std::uint64_t total_bytes) {
  std::uint64_t id = 0;
  {
    std::lock_guard lock(ops.mutex);
    id = ++ops.next_id;
    FileJob job;
    job.title = std::string(file_job_title(kind));
    job.message = "Waiting\u2026";
    job.destination_label = std::move(label);
    job.destination = std::move(destination);
    job.id = id;
    job.total_bytes = total_bytes;
    job.total_files = total_files;
    job.kind = kind;
    ops.jobs.push_back(std::move(job));
    ops.pending.emplace_back(id, std::move(request));
  }
  ops.wake.notify_all();
  call_repaint(ops);
  return id;
}

std::uint64_t queue_transfer(FileOps& ops, FileJobKind kind, std::vector<fs::path> sources, fs::path destination,
                             std::string label) {
  const std::uint64_t files = sources.size();
  const std::uint64_t bytes = sum_of_sizes(sources);
  TransferRequest request{std::move(sources), destination, kind == FileJobKind::Copy};
  return add_job(ops, kind, std::move(request), std::move(label), std::move(destination), files, bytes);
}

void run_request(JobRecord& record, const FileJobRequest& request) {
  if (const auto* transfer = std::get_if<TransferRequest>(&request)) {
    run_transfer_job(record, *transfer);
  } else if (const auto* rename = std::get_if<RenameRequest>(&request)) {
    run_rename_job(record, *rename);
  } else if (const auto* recycle = std::get_if<RecycleRequest>(&request)) {
    run_recycle_job(record, *recycle);
  }
}

void worker_loop(const std::shared_ptr<FileOps>& shared) {
  FileOps& ops = *shared;
  for (;;) {
    std::unique_lock lock(ops.mutex);
    if (ops.shutting_down) return;
    if (ops.pending.empty()) {
      ops.wake.wait(lock);
      continue;
    }
    auto [id, request] = std::move(ops.pending.front());
    ops.pending.pop_front();
    FileJob* job = find_job(ops, id);
    if (job == nullptr) continue;
    job->state = FileJobState::Running;
    job->detail = "Preparing files\u2026";
    std::shared_ptr<std::atomic<bool>> stop = job->stop;
    lock.unlock();
    ops.current_file_bytes.store(0);
    call_repaint(ops);

    JobRecord record(ops, id, stop);
    try {
      run_request(record, request);
    } catch (const std::exception& failure) {
      // A fault in one job must not end the program; the job ends with what it did, and
      // one failure line says that the rest was not done.
      record.add_failure(FileJobFailure{"", platform::shell::exception_display(failure)});
    } catch (...) {
      record.add_failure(FileJobFailure{"", platform::shell::system_error_display(platform::kLibraryFailureCode)});
    }

    ops.current_file_bytes.store(0);
    lock.lock();
    if (FileJob* ended = find_job(ops, id)) {
      ended->state = stop->load() ? FileJobState::Stopped : FileJobState::Done;
      ended->detail.clear();
      if (ended->state == FileJobState::Done) {
        ended->done_bytes = ended->total_bytes;
        ended->progress = 1;
      } else {
        ended->progress = file_job_progress(*ended);
      }
      ended->message = file_job_summary(*ended);
    }
    lock.unlock();
    call_repaint(ops);
  }
}

// Under the mutex: the cancel of one job; whether anything changed does not matter to the
// caller, which repaints in any case.
void cancel_locked(FileOps& ops, std::uint64_t id) {
  auto waiting = std::find_if(ops.pending.begin(), ops.pending.end(), [id](const auto& pair) { return pair.first == id; });
  if (waiting != ops.pending.end()) {
    ops.pending.erase(waiting);
    if (FileJob* job = find_job(ops, id)) {
      job->state = FileJobState::Stopped;
      job->message = file_job_summary(*job);
    }
    return;
  }
  FileJob* job = find_job(ops, id);
  if (job != nullptr && job->state == FileJobState::Running) {
    job->stop->store(true, std::memory_order_seq_cst);
    job->detail = "Stopping\u2026";
  }
}

}  // namespace

std::uint64_t file_size_for_job(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

std::shared_ptr<FileOps> fileops_start(std::function<void()> repaint) {
  auto ops = std::make_shared<FileOps>();
  ops->repaint = std::move(repaint);
  try {
    ops->worker = platform::start_named_thread("file-jobs", [shared = ops] { worker_loop(shared); });
  } catch (const std::system_error&) {
    // Without a worker the jobs stay waiting; they can still be cancelled.
  }
  return ops;
}

std::uint64_t fileops_queue_copy(FileOps& ops, std::vector<fs::path> sources, fs::path destination,
                                 std::string destination_label) {
  return queue_transfer(ops, FileJobKind::Copy, std::move(sources), std::move(destination),
                        std::move(destination_label));
}

std::uint64_t fileops_queue_move(FileOps& ops, std::vector<fs::path> sources, fs::path destination,
                                 std::string destination_label) {
  return queue_transfer(ops, FileJobKind::Move, std::move(sources), std::move(destination),
                        std::move(destination_label));
}

std::expected<std::uint64_t, std::string> fileops_queue_rename(FileOps& ops, fs::path path, std::string new_name) {
  std::expected<std::string, std::string> accepted = platform::shell::rename_check(path, new_name);
  if (!accepted) return std::unexpected(std::move(accepted.error()));
  const std::uint64_t bytes = file_size_for_job(path);
  fs::path folder = path.parent_path();
  return add_job(ops, FileJobKind::Rename, RenameRequest{std::move(path), std::move(*accepted)}, "", std::move(folder), 1,
                 bytes);
}

std::uint64_t fileops_queue_recycle(FileOps& ops, std::vector<fs::path> paths) {
  const std::uint64_t files = paths.size();
  const std::uint64_t bytes = sum_of_sizes(paths);
  return add_job(ops, FileJobKind::Recycle, RecycleRequest{std::move(paths)}, "", std::nullopt, files, bytes);
}

void fileops_cancel(FileOps& ops, std::uint64_t id) {
  {
    std::lock_guard lock(ops.mutex);
    cancel_locked(ops, id);
  }
  call_repaint(ops);
}

std::vector<FileJobView> fileops_snapshot(FileOps& ops) {
  const std::uint64_t current = ops.current_file_bytes.load();
  std::vector<FileJobView> views;
  std::lock_guard lock(ops.mutex);
  views.reserve(ops.jobs.size());
  for (const FileJob& job : ops.jobs) {
    FileJobView view = job;
    if (view.state == FileJobState::Running) {
      view.done_bytes = std::min(view.done_bytes + current, view.total_bytes);
      view.progress = file_job_progress(view);
      view.message = file_job_live_text(view);
    }
    views.push_back(std::move(view));
  }
  return views;
}

bool fileops_any_unfinished(FileOps& ops) {
  std::lock_guard lock(ops.mutex);
  return std::any_of(ops.jobs.begin(), ops.jobs.end(), [](const FileJob& job) { return !is_finished(job.state); });
}

std::vector<FileJobView> fileops_take_finished(FileOps& ops) {
  std::vector<FileJobView> finished;
  std::lock_guard lock(ops.mutex);
  for (FileJob& job : ops.jobs) {
    if (!is_finished(job.state) || job.reported) continue;
    job.reported = true;
    finished.push_back(job);
  }
  return finished;
}

void fileops_remove(FileOps& ops, std::uint64_t id) {
  std::lock_guard lock(ops.mutex);
  std::erase_if(ops.jobs, [id](const FileJob& job) { return job.id == id && is_finished(job.state); });
}

void fileops_shutdown(FileOps& ops) {
  {
    std::lock_guard lock(ops.mutex);
    std::vector<std::uint64_t> unfinished;
    for (const FileJob& job : ops.jobs) {
      if (!is_finished(job.state)) unfinished.push_back(job.id);
    }
    for (std::uint64_t id : unfinished) cancel_locked(ops, id);
    ops.shutting_down = true;
  }
  ops.wake.notify_all();
  call_repaint(ops);
  if (ops.worker.joinable() && ops.worker.get_id() != std::this_thread::get_id()) ops.worker.join();
}

template <typename Change>
void JobRecord::change(Change&& change) {
  {
    std::lock_guard lock(ops_.mutex);
    if (FileJob* job = find_job(ops_, id_)) change(*job);
  }
  call_repaint(ops_);
}

void JobRecord::set_detail(const std::string& name) {
  change([&](FileJob& job) {
    if (!job.stop->load()) job.detail = name;
  });
}

namespace {

void count_item(FileJob& job, std::uint64_t size) {
  job.done_files += 1;
  job.done_bytes = std::min(job.done_bytes + size, job.total_bytes);
  job.progress = file_job_progress(job);
}

}  // namespace

void JobRecord::record_done(FileJobItem item, std::uint64_t size) {
  change([&](FileJob& job) {
    job.done_items.push_back(std::move(item));
    count_item(job, size);
  });
}

void JobRecord::record_failure(FileJobFailure failure, std::uint64_t size) {
  change([&](FileJob& job) {
    job.failures.push_back(std::move(failure));
    count_item(job, size);
  });
}

void JobRecord::record_handled(std::uint64_t size) {
  change([&](FileJob& job) { count_item(job, size); });
}

void JobRecord::add_failure(FileJobFailure failure) {
  change([&](FileJob& job) { job.failures.push_back(std::move(failure)); });
}

void JobRecord::set_done_files(std::uint64_t count) {
  change([&](FileJob& job) {
    job.done_files = count;
    job.progress = file_job_progress(job);
  });
}

}  // namespace fotarium::app
