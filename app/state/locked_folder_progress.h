// The progress callback that the locked-folder jobs (locking a folder, locking an unlocked
// one again) hand to the sealing of the folder's files.
#pragma once

#include <cstdint>

#include "app/state/activity.h"

namespace fotarium::app {

// Sets the job's progress to done ÷ total (a total of 0 counts as 1; the activity holds
// the fraction within 0 to 1) with the message "{done} of {total} files". Called from the
// job's worker thread before each file and once after the last.
void locked_folder_progress(const ActivityHandle& activity, std::uint64_t done, std::uint64_t total);

}  // namespace fotarium::app
