// What a file job does with its files, one item after another on the file-jobs thread:
// copy or move into a folder (RAW files with their XMP sidecars, files sharing a name
// stem under one free number), rename, or move to the Trash. Each runner checks the job's
// stop flag between items and records every item's outcome in the job's record.
#pragma once

#include "app/fileops/file_job.h"
#include "app/fileops/file_ops.h"

namespace fotarium::app {

// Copies (request.copy) or moves every source into the destination folder, in request
// order. A RAW file's sidecar goes with it under the RAW file's new stem; a listed
// sidecar that went with its RAW file counts as handled, and one whose RAW file failed or
// left it behind is copied or moved on its own. A sidecar that cannot follow its RAW file
// is a failure line of its own.
void run_transfer_job(JobRecord& job, const TransferRequest& request);

// Renames the file, and its XMP sidecar to the new stem; a sidecar that cannot follow is
// a failure line.
void run_rename_job(JobRecord& job, const RenameRequest& request);

// Moves every path to the Trash, a RAW file's sidecar with it; a sidecar that cannot
// follow is a failure line.
void run_recycle_job(JobRecord& job, const RecycleRequest& request);

}  // namespace fotarium::app
