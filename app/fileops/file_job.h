// The records of the file jobs that every copy, move, rename and Trash operation on the
// user's files runs as, and the texts the window shows for them: the title of each kind,
// the progress rule, the live line of a running job and the summary of a finished one.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace fotarium::app {

enum class FileJobKind : std::uint8_t { Copy = 0, Move = 1, Rename = 2, Recycle = 3 };

// "Copying files", "Moving files", "Renaming", "Moving to the Trash".
std::string_view file_job_title(FileJobKind kind);

// A job is finished when it is Done or Stopped.
enum class FileJobState : std::uint8_t { Waiting = 0, Running = 1, Done = 2, Stopped = 3 };

inline bool is_finished(FileJobState state) { return state >= FileJobState::Done; }

// What the worker needs to run a job.
struct TransferRequest {
  std::vector<std::filesystem::path> sources;
  std::filesystem::path destination;
  bool copy = true;  // false for a move
};
struct RenameRequest {
  std::filesystem::path path;
  std::string new_name;  // already accepted by rename_check
};
struct RecycleRequest {
  std::vector<std::filesystem::path> paths;
};
using FileJobRequest = std::variant<TransferRequest, RenameRequest, RecycleRequest>;

// One item that failed: its file name as the detail line shows it, and the sentence.
struct FileJobFailure {
  std::string name;
  std::string reason;
  friend bool operator==(const FileJobFailure&, const FileJobFailure&) = default;
};

// One item that was done. For a copy or move `to` is the new file; for a rename the new
// path; for a Trash job where the Trash keeps the item. `sidecar_from` is the XMP sidecar
// of a RAW item and `sidecar_to` where it went (absent when it did not follow).
struct FileJobItem {
  std::filesystem::path from;
  std::optional<std::filesystem::path> to;
  std::optional<std::filesystem::path> sidecar_from;
  std::optional<std::filesystem::path> sidecar_to;
  friend bool operator==(const FileJobItem&, const FileJobItem&) = default;
};

// A job as the window and the state's poll see it.
struct FileJobView {
  std::string title;
  std::string message;  // "Waiting…", the live line while running, then the summary
  std::string detail;   // "Preparing files…", the item's name, "Stopping…"; empty when waiting or finished
  std::string destination_label;
  std::vector<FileJobFailure> failures;
  std::vector<FileJobItem> done_items;
  std::optional<std::filesystem::path> destination;
  std::uint64_t id = 0;
  std::uint64_t done_bytes = 0;
  std::uint64_t total_bytes = 0;
  std::uint64_t done_files = 0;
  std::uint64_t total_files = 0;
  float progress = 0;
  FileJobKind kind = FileJobKind::Copy;
  FileJobState state = FileJobState::Waiting;
  // Set by the state's poll when it has taken the finished job, which it then removes.
  bool reported = false;
};

// The queue's own record of a job: the view and the flag that asks the running job to stop.
struct FileJob : FileJobView {
  std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
};

// The progress rule: done bytes over total bytes for a copy or move with bytes to copy,
// else done files over total files, else 1; never above 1.
float file_job_progress(const FileJobView& job);

// The line of a running job: "Copying 2 of 5 · 1.2 MB of 3.4 MB" (no byte part when the
// total is 0), "Moving …", "Renaming…", "Moving 2 of 5 to the Trash".
std::string file_job_live_text(const FileJobView& job);

// The line of a finished job: "3 files copied to Trips · 1 not copied", "Stopped: 1 file
// moved to Trips, the rest left where it was", "2 files moved to the Trash · 1 not
// moved", "Renamed", "Not renamed" or the rename's own failure.
std::string file_job_summary(const FileJobView& job);

}  // namespace fotarium::app
