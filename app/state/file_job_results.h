// Step 3 of the poll: the catalogue follows the file jobs that finished. The file-jobs
// worker changes only the disk; here, on the window's thread, each finished job is taken
// once, the library is brought in line with what it did, its notice is posted, it leaves
// the queue, and the selection is pruned.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace fotarium::app {

struct AppState;

void collect_file_job_results(AppState& state);

// Told, on the window's thread once the job's files are in the catalogue, where each file
// the job handled went: the final paths, numbered where the name was taken.
using TransferDone = std::function<void(AppState& state, const std::vector<std::filesystem::path>& destinations)>;

// Copies (or moves) the sources that are files into the folder as one job; folders,
// links and paths that cannot be read are left as they are. With none left, the error
// notice "Nothing to copy" is all that happens and none is returned. The job's summary
// names the folder as the library shows it (`disk_folder_label`). `done`, when given, is
// called when the poll collects the finished job, also when it stopped or failed part way.
std::optional<std::uint64_t> start_copy_or_move(AppState& state, const std::vector<std::filesystem::path>& sources,
                                                const std::filesystem::path& destination, bool move,
                                                TransferDone done = {});

}  // namespace fotarium::app
