// Step 3 of the poll: the catalogue follows the file jobs that finished. The file-jobs
// worker changes only the disk; here, on the window's thread, each finished job is taken
// once, the library is brought in line with what it did, its notice is posted, it leaves
// the queue, and the selection is pruned.
#pragma once

namespace fotarium::app {

struct AppState;

void collect_file_job_results(AppState& state);

}  // namespace fotarium::app
