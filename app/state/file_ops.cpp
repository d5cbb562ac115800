#include "app/state/file_ops.h"

#include <algorithm>

namespace fotarium::app {

bool file_jobs_unfinished(FileOps& ops) {
  std::lock_guard lock(ops.mutex);
  return std::ranges::any_of(ops.jobs, [](const FileJob& job) {
    return job.state == FileJobState::waiting || job.state == FileJobState::running;
  });
}

}  // namespace fotarium::app
