// The camera-log conversion job's state as the rest of the program reads it: whether a
// conversion job exists and whether it has finished. The conversion sets it under its lock.
#pragma once

#include <mutex>

namespace fotarium::app {

struct ConversionJobState {
  std::mutex mutex;  // guards the two fields
  bool exists = false;
  bool finished = false;
};

// The process's record, made with no job on first use.
ConversionJobState& conversion_job_state();
// A conversion job exists and has not finished.
bool conversion_running(ConversionJobState& job);

}  // namespace fotarium::app
