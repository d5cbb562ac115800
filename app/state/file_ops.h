// The queue of file jobs (copies, moves, renames, moves to the Trash) that a long-lived
// worker runs. The worker and the poll's handling of finished jobs come with the file
// operations; the state holds the queue from the start so that the quit guard, the
// automation's wait for jobs and the exit can ask whether a job is unfinished.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fotarium::app {

enum class FileJobKind : std::uint8_t { copy, move, rename, recycle };
enum class FileJobState : std::uint8_t { waiting, running, done, stopped };

struct FileJobItem {
  std::string source;
  std::optional<std::string> destination;
};

struct FileJob {
  std::uint64_t id = 0;
  FileJobKind kind = FileJobKind::copy;
  FileJobState state = FileJobState::waiting;
  std::string message;
  std::vector<FileJobItem> items;
  std::vector<std::pair<std::string, std::string>> errors;
  bool reported = false;  // set only by the poll
};

struct FileOps {
  std::mutex mutex;
  std::vector<FileJob> jobs;
};

// Whether a job waits or runs (under the queue's lock).
bool file_jobs_unfinished(FileOps& ops);

}  // namespace fotarium::app
