// Copying or moving files the user chose into a folder, by way of the file job queue: only
// files go (folders, links and what cannot be looked at are left out), and nothing left to
// copy is said in a notice rather than made into an empty job.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/state/activity.h"

namespace fotarium::app {

// Adds the Copy (or, with `move`, the Move) job of `files` into `folder`, whose display
// label is `label`, to the file job queue.
using QueueTransfer = std::function<void(std::vector<std::filesystem::path> files, const std::filesystem::path& folder,
                                         std::string label, bool move)>;

// Keeps the sources that are files, in order, and queues them; with none left, posts the
// error notice "transfer" and queues nothing.
void start_copy_or_move(ActivityBoard& board, const QueueTransfer& queue, const std::vector<std::filesystem::path>& sources,
                        const std::filesystem::path& folder, bool move);

}  // namespace fotarium::app
