#include "app/state/conversion_job.h"

namespace fotarium::app {

ConversionJobState& conversion_job_state() {
  static ConversionJobState job;
  return job;
}

bool conversion_running(ConversionJobState& job) {
  std::lock_guard lock(job.mutex);
  return job.exists && !job.finished;
}

}  // namespace fotarium::app
