#include "app/state/upload_jobs.h"

namespace fotarium::app {

UploadEngineShared& upload_engine_shared() {
  static UploadEngineShared engine;
  return engine;
}

std::size_t unfinished_upload_count(UploadEngineShared& engine) {
  std::vector<std::shared_ptr<UploadJob>> jobs;
  {
    std::lock_guard lock(engine.mutex);
    jobs = engine.jobs;
  }
  std::size_t open = 0;
  for (const auto& job : jobs) {
    std::lock_guard lock(job->mutex);
    if (!job->finished) ++open;
  }
  return open;
}

}  // namespace fotarium::app
