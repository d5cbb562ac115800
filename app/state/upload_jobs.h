// The upload engine's shared record as the rest of the program sees it: the list of upload
// jobs, each behind its own lock with its finished marker. The engine appends a job when an
// upload starts and sets the marker when it ends; the quit guard counts the jobs still open.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace fotarium::app {

struct UploadJob {
  std::mutex mutex;
  bool finished = false;
};

struct UploadEngineShared {
  std::mutex mutex;  // guards `jobs`
  std::vector<std::shared_ptr<UploadJob>> jobs;
};

// The process's record, made empty on first use.
UploadEngineShared& upload_engine_shared();
// The jobs whose finished marker is not set; each job's lock is taken in turn, the list's
// lock only while the list is copied.
std::size_t unfinished_upload_count(UploadEngineShared& engine);

}  // namespace fotarium::app
